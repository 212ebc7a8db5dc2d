// confirm_replace: no question for a new name; "Yes", "y" and "Y" replace,
// every other answer keeps the file; the screen under the box comes back.
#include "toolkit/confirm_replace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::ui::test {
namespace {

class ConfirmReplaceTest : public ToolkitTest {
protected:
    ConfirmReplaceTest() {
        dir = std::filesystem::temp_directory_path() / ("kadenzo_confirm_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "a_directory.kdz");
        std::ofstream(dir / "song.kdz") << "x";
    }
    ~ConfirmReplaceTest() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(ConfirmReplaceTest, ANameThatIsNotAFileNeedsNoQuestion) {
    draw_text(*tk, 250, 250, "page");
    const auto before = pixels();
    for (const char* name : {"new.kdz", "a_directory.kdz"}) {
        int redraw = 7;
        EXPECT_EQ(confirm_replace(*tk, path(name), redraw), 0) << name;
        EXPECT_EQ(redraw, 0);
        EXPECT_EQ(pixels(), before);
    }
}

TEST_F(ConfirmReplaceTest, AnswersByKeyAndByClick) {
    struct Case {
        const char* script;
        int answer;
    };
    const Case cases[] = {
        {"type \"y\"\n", 0},
        {"type \"Y\"\n", 0},
        {"type \"n\"\n", 1},
        {"key Enter\n", 1},
        {"key Esc\n", 1},
        {"key Alt-Y\n", 1},             // an extended key is no "y"
        {"click 300 218\n", 0},         // "Yes"
        {"click 420 218\n", 1},         // "No!"
        {"click 230 200\ntype \"y\"\n", 0},  // a click elsewhere is ignored
        {"rclick 300 218\ntype \"n\"\n", 1},  // so is the right button
        {"", 1},                        // the script ends: the file is kept
    };
    draw_text(*tk, 250, 250, "page");
    const auto before = pixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        script(c.script);
        int redraw = 7;
        EXPECT_EQ(confirm_replace(*tk, path("song.kdz"), redraw), c.answer);
        EXPECT_EQ(redraw, 0);
        EXPECT_EQ(pixels(), before);
    }
}

TEST_F(ConfirmReplaceTest, ShowsTheQuestionWhileWaiting) {
    script("wait 1\nshot " + (dir / "question.png").string() + "\ntype \"y\"\n");
    bool shown = false;
    ctx->hooks.poll_tick = [&](Context&) {
        // The box and the two buttons are up once the question waits.
        shown = shown || (at(210, 200) == 15 && at(372, 220) == 15 && at(250, 220) == 15);
    };
    int redraw = 0;
    EXPECT_EQ(confirm_replace(*tk, path("song.kdz"), redraw), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(std::filesystem::exists(dir / "question.png"));
}

}  // namespace
}  // namespace kadenzo::ui::test
