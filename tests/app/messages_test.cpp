// The message box and the "Your Work Has Changed!" question on a headless
// 720 x 348 screen with the real screen font.
#include "shell/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "model/context.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/png_file.h"
#include "platform/script.h"
#include "run_program.h"
#include "toolkit/draw.h"
#include "shell/find_font.h"
#include "toolkit/input.h"

namespace kadenzo::ui {
namespace {

class MessagesTest : public ::testing::Test {
protected:
    MessagesTest() {
        // The tests run in the run directory, where the build puts the fonts.
        EXPECT_EQ(find_font(ctx.search_path, "qav001a.fnt", font), 1);
        tk.ui_font = &font;
        tk.color_foreground = ctx.settings.color_foreground;
        tk.color_background = ctx.settings.color_background;
        toolkit_start(tk);
        // Something to restore: a page of stripes.
        for (int y = 0; y < 348; y += 6) tk.kit.line(0, y, 719, y);
    }
    void script(const std::string& text) {
        const platform::ScriptParse parsed = platform::parse_script(text, "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();  // the end of the case before
    }
    std::vector<uint8_t> pixels() const { return kit.framebuffer().pixels(); }

    Context ctx;
    gfx::Kit kit{gfx::mode_for_device_code(gfx::DEVICE_CODE_DETECTED)};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    ProgramToolkit tk{ctx, kit, platform};
};

struct AskCase {
    const char* what;
    bool changed;
    const char* label;
    const char* script;
    int save_result;  // what the save dialog returns
    int expected;
    int saves;        // times the save dialog opened
};

TEST_F(MessagesTest, AskSaveWorkAnswersByKeyAndButton) {
    const AskCase cases[] = {
        {"unchanged work goes on at once", false, "Quit", "key Esc\n", 1, 1, 0},
        {"Q discards although the button reads Load", true, "Load", "key Q\n", 1, 1, 0},
        {"q", true, "Load MIDI", "key q\n", 1, 1, 0},
        {"L", true, "Quit", "key L\n", 1, 1, 0},
        {"l", true, "Load", "key l\n", 1, 1, 0},
        {"Esc", true, "Load", "key Esc\n", 1, 0, 0},
        {"Enter does nothing", true, "Quit", "key Enter\nkey q\n", 1, 1, 0},
        {"S saves", true, "Quit", "key S\n", 1, 1, 1},
        {"a cancelled save cancels", true, "Quit", "key s\n", 0, 0, 1},
        {"the Cancel button", true, "Quit", "click 294 246\n", 1, 0, 0},
        {"the label button", true, "Load", "click 294 273\n", 1, 1, 0},
        {"the Save Work button", true, "Quit", "click 294 302\n", 1, 1, 1},
        {"a click beside the buttons", true, "Quit", "click 100 250\nkey Esc\n", 1, 0, 0},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.settings.work_changed = c.changed ? 1 : 0;
        script(c.script);
        const auto before = pixels();
        int saves = 0;
        const int result = ask_save_work(tk, c.label, [&] {
            ++saves;
            return c.save_result;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(pixels(), before);  // the screen under the box is back
    }
}

TEST_F(MessagesTest, MessageBoxClosesOnAKeyOrALeftClickAnywhere) {
    const std::string dir = test::make_temp_dir();
    std::strcpy(ctx.settings.file_name.data(), "lost.kdz");
    const auto before = pixels();
    // A right click leaves the box open: the shot after it is still taken.
    script("rclick 10 10\nshot " + dir + "/open.png\nclick 700 20\n");
    EXPECT_EQ(show_message(tk, 2), 0);
    EXPECT_EQ(pixels(), before);

    platform::Picture shot;
    ASSERT_EQ(platform::read_png(dir + "/open.png", shot), "");
    auto white = [&](int x, int y) {
        const gfx::Rgb c = shot.at(x, 347 - y);
        return c.r == 0xFF && c.g == 0xFF && c.b == 0xFF;
    };
    EXPECT_FALSE(white(169, 180));  // the box's frame
    EXPECT_TRUE(white(175, 180));   // its inside, erased
    EXPECT_FALSE(white(320, 160));  // the button's frame
    int ink = 0;
    for (int y = 187; y < 212; ++y)
        for (int x = 180; x < 541; ++x) ink += !white(x, y);
    EXPECT_GT(ink, 100);  // the two lines of text

    script("key x\n");
    EXPECT_EQ(show_message(tk, 9), 0);
    EXPECT_EQ(pixels(), before);
    std::filesystem::remove_all(dir);
}

// The notice box as the user sees it: its frame's top and bottom rows (on
// the message box's left side) in a shot of it.
struct NoticeFrame {
    int y1 = -1;
    int y2 = -1;
};

NoticeFrame notice_frame(const platform::Picture& shot) {
    NoticeFrame f;
    for (int y = 0; y < 348; ++y) {
        const gfx::Rgb c = shot.at(169, 347 - y);
        if (c.r != 0 || c.g != 0 || c.b != 0) continue;
        if (f.y1 < 0) f.y1 = y;
        f.y2 = y;
    }
    return f;
}

// A text longer than three lines (a long folder, a device's reason) is shown
// whole: wrapped over as many lines as it needs, each where the box puts
// its n-th line, with nothing cut; the box grows with it, and the screen
// under it comes back.
TEST_F(MessagesTest, ANoticeShowsItsWholeTextOverAsManyLinesAsItNeeds) {
    const std::string dir = test::make_temp_dir();
    const std::string text = "Saved kadenzo-001.wav in /home/ann/music/" + std::string(60, 'x') +
                             "/drums and more drums/takes of the second evening session";
    const std::vector<std::string> lines = wrap_text(tk, text, 362, 100);
    ASSERT_GE(lines.size(), 4u);
    auto without_spaces = [](std::string t) {
        std::erase(t, ' ');
        return t;
    };
    std::string joined;
    for (const std::string& line : lines) joined += line;
    ASSERT_EQ(without_spaces(joined), without_spaces(text));  // the lines hold the whole text

    paint_logical(tk.kit, gfx::Rect(150, 0, 570, 347), 15);  // white where the box's black side is looked for
    const auto before = pixels();
    script("move 700 340\nshot " + dir + "/notice.png\nkey Enter\n");
    const std::string paragraphs[] = {text};
    const std::string buttons[] = {"OK"};
    const NoticeAnswer answer = show_notice(tk, paragraphs, buttons);
    EXPECT_EQ(answer.button, 0);
    EXPECT_FALSE(answer.screen_lost);
    EXPECT_EQ(pixels(), before);

    platform::Picture shot;
    ASSERT_EQ(platform::read_png(dir + "/notice.png", shot), "");
    const NoticeFrame frame = notice_frame(shot);
    const int line_count = static_cast<int>(lines.size());
    EXPECT_EQ(frame.y2 - frame.y1, 53 + 13 * line_count);  // the three-line box's 92, grown by 13 a line
    // Each line drawn on its own where the box put it gives the same pixels.
    for (int i = 0; i < line_count; ++i) {
        const gfx::Rect r(179, frame.y2 - 28 - 13 * i, 541, frame.y2 - 15 - 13 * i);
        draw_label(tk, r, lines[static_cast<std::size_t>(i)]);
    }
    present(tk);
    const platform::Picture drawn = platform.picture();
    int differing = 0;
    for (int y = frame.y2 - 15 - 13 * (line_count - 1) - 13; y <= frame.y2 - 15; ++y)
        for (int x = 179; x <= 541; ++x) {
            const gfx::Rgb a = shot.at(x, 347 - y), b = drawn.at(x, 347 - y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0);
    std::filesystem::remove_all(dir);
}

// A click on a button picks it; any key, a click beside the buttons or an
// ended script picks the first.
TEST_F(MessagesTest, ANoticeTellsWhichButtonWasPicked) {
    const std::string dir = test::make_temp_dir();
    const std::string paragraphs[] = {"The reason.", "What to do about it."};
    const std::string buttons[] = {"Drats!", "Use Synthesizer to WAV File"};
    paint_logical(tk.kit, gfx::Rect(150, 0, 570, 347), 15);
    script("shot " + dir + "/two.png\nkey Enter\n");
    show_notice(tk, paragraphs, buttons);
    platform::Picture shot;
    ASSERT_EQ(platform::read_png(dir + "/two.png", shot), "");
    const NoticeFrame frame = notice_frame(shot);
    const int button_y = frame.y1 + 25;  // inside the row of buttons
    const struct {
        const char* what;
        std::string script;
        int button;
    } cases[] = {
        {"the second button", "click 450 " + std::to_string(button_y) + "\n", 1},
        {"the first button", "click 235 " + std::to_string(button_y) + "\n", 0},
        {"beside the buttons", "click 175 " + std::to_string(button_y) + "\n", 0},
        {"a key", "key w\n", 0},
        {"Escape", "key Esc\n", 0},
        {"the end of the script", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.script);
        const auto before = pixels();
        EXPECT_EQ(show_notice(tk, paragraphs, buttons).button, c.button);
        EXPECT_EQ(pixels(), before);
    }
    std::filesystem::remove_all(dir);
}

TEST(MessageText, MessageTwoNamesTheDocument) {
    Context ctx;
    std::strcpy(ctx.settings.file_name.data(), "song.kdz");
    EXPECT_EQ(message_text(ctx, 2).first, "Sorry...couldn't load file:");
    EXPECT_EQ(message_text(ctx, 2).second, "song.kdz");
    EXPECT_EQ(message_text(ctx, 10).second, "MIDI/sound interface driver.");
    EXPECT_EQ(message_text(ctx, 11).first, "");
}

}  // namespace
}  // namespace kadenzo::ui
