// The program started for real, headless: the title screen it shows, and how
// it ends on a bad script and on a missing font. Start-up ends with one pass
// of the wait while the finished title is on the screen, so a script's first
// step sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/png_file.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

using test::kProgram;
using test::kRunDir;

std::string write_script(const std::string& dir, const std::string& text) {
    std::string path = dir + "/session.kds";
    std::ofstream(path) << text;
    return path;
}

bool is_black(gfx::Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
bool is_white(gfx::Rgb c) { return c.r == 0xFF && c.g == 0xFF && c.b == 0xFF; }

// Removes a test's directory when the test ends.
struct RemovedAtEnd {
    std::string dir;
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Device row of a logical y on the 720 x 348 screen.
int row(int y) { return 347 - y; }

TEST(TitleScreen, ShowsTitleVersionNoticeLineAndProgressBlocks) {
    std::string dir = test::make_temp_dir();
    RemovedAtEnd removed{dir};
    std::string shot = dir + "/title.png";
    std::string script = write_script(dir, "shot " + shot + "\nquit\n");
    test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script}, kRunDir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;

    platform::Picture picture;
    ASSERT_EQ(platform::read_png(shot, picture), "");
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 348);

    // The line across the whole screen at y = 23.
    for (int x = 0; x < 720; ++x) EXPECT_TRUE(is_white(picture.at(x, row(23)))) << "x " << x;
    // The version box: a white border around colour 5 (magenta).
    EXPECT_TRUE(is_white(picture.at(20, row(275))));
    EXPECT_TRUE(is_white(picture.at(320, row(275))));
    gfx::Rgb inside = picture.at(25, row(275));
    EXPECT_EQ(inside.r, 0xAA);
    EXPECT_EQ(inside.g, 0x00);
    EXPECT_EQ(inside.b, 0xAA);
    // The title text is drawn in (20, 280)-(320, 320) and nowhere beside it.
    int title_ink = 0;
    for (int y = 281; y < 320; ++y)
        for (int x = 21; x < 320; ++x) title_ink += is_white(picture.at(x, row(y)));
    EXPECT_GT(title_ink, 200);
    for (int y = 281; y < 340; ++y) EXPECT_TRUE(is_black(picture.at(400, row(y))));
    // The legal notice in the bottom strip.
    int notice_ink = 0;
    for (int y = 1; y < 23; ++y)
        for (int x = 0; x < 720; ++x) notice_ink += is_white(picture.at(x, row(y)));
    EXPECT_GT(notice_ink, 300);
    // 42 columns of blocks, each with its frames between y = 100 and 178.
    for (int k = 0; k < 42; ++k) {
        int frames = 0;
        for (int y = 100; y <= 178; ++y) frames += is_white(picture.at(17 * k + 3, row(y)));
        EXPECT_GE(frames, 14) << "column " << k;  // at least one whole block's left edge
    }
}

// The title is the program's own name, "Kadenzo", in the title font, centred
// in (20, 280)-(320, 320): everything above the version box is exactly that
// text drawn there, white on black.
TEST(TitleScreen, TheTitleIsTheProgramsName) {
    std::string dir = test::make_temp_dir();
    RemovedAtEnd removed{dir};
    std::string shot = dir + "/title.png";
    test::ProgramRun run = test::run_program(
        {kProgram, "--headless", "--script", write_script(dir, "shot " + shot + "\nquit\n")}, kRunDir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    platform::Picture picture;
    ASSERT_EQ(platform::read_png(shot, picture), "");

    const gfx::FontResult font = gfx::load_font_file((kRunDir / "kdz001a.fnt").string());
    ASSERT_TRUE(font.ok()) << font.error;
    gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    kit.set_font(&font.font);
    kit.set_pen(-1);
    kit.draw_string(170, 300, "Kadenzo", gfx::HAlign::centre, gfx::VAlign::middle);
    int ink = 0;
    for (int y = 281; y < 348; ++y) {
        for (int x = 0; x < 720; ++x) {
            const bool expected = kit.framebuffer().at(x, row(y)) != 0;
            ink += expected;
            ASSERT_EQ(is_white(picture.at(x, row(y))), expected) << "at " << x << ", " << y;
            if (!expected) {
                ASSERT_TRUE(is_black(picture.at(x, row(y)))) << "at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(ink, 200);
}

TEST(TitleScreen, BadScriptLineEndsWithItsNumberAndCode2) {
    std::string dir = test::make_temp_dir();
    RemovedAtEnd removed{dir};
    std::string script = write_script(dir, "wait 10\nclik 3 4\n");
    test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script}, kRunDir.string());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.output.find(script + ":2:"), std::string::npos) << run.output;
}

TEST(TitleScreen, MissingFontEndsWithItsMessage) {
    std::string dir = test::make_temp_dir();
    RemovedAtEnd removed{dir};
    std::string script = write_script(dir, "quit\n");
    test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script}, dir,
                                             {"KADENZO_DATA_DIR=" + dir, "PATH=" + dir});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output,
              "\nKadenzo can't find its font file: kdz001a.fnt\n"
              "Please see the Installation Guide for details.\n\n");
}

}  // namespace
}  // namespace kadenzo
