// The page loop every page runs on: what a step hands to the page and in
// which order, the undo hooks, a quit request, and the page a run returns.
#include "shell/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_test_util.h"

namespace kadenzo::ui::test {
namespace {

struct QuitAnswered {};

// Writes down every call the loop makes. Escape leaves for the score page,
// "z" is taken before the page as an undo key, "t" types.
class LoggingPage final : public Page {
public:
    LoggingPage(ProgramToolkit& tk, std::vector<std::string>& log)
        : Page(tk, PageId::librarian, [this] { answer(); }), log_(log) {}
    void redraw(const gfx::Rect*, int) override { log_.push_back("redraw"); }
    int quits = 0;
    bool stay_after_quit = true;

private:
    void answer() {
        log_.push_back("quit");
        if (++quits > 1 || !stay_after_quit) throw QuitAnswered{};
    }
    void open() override { log_.push_back("open from " + std::to_string(page_value(previous()))); }
    void close() override { log_.push_back("close"); }
    void follow() override { ++follows; }
    NextPage on_key(int code, bool extended) override {
        log_.push_back("key " + std::to_string(code) + (extended ? " ext" : ""));
        return !extended && code == 27 ? NextPage(PageId::score) : kStay;
    }
    NextPage on_mouse(int) override {
        wait_click(tk_);  // as the pages do: the press is over when they are done
        log_.push_back("mouse");
        return kStay;
    }
    bool take_key(int code, bool extended) override { return !extended && code == 'z'; }
    bool typing_key(int code, bool) const override { return code == 't'; }
    void after_input(bool typing) override { log_.push_back(typing ? "step typing" : "step"); }

    std::vector<std::string>& log_;

public:
    int follows = 0;
};

TEST_F(ToolkitTest, ThePageLoopHandsEachInputToThePageAndReturnsTheNextPage) {
    std::vector<std::string> log;
    LoggingPage page(*tk, log);
    script("type \"t\"\ntype \"z\"\nclick 300 200\nkey Esc\nwait 20\n");
    EXPECT_EQ(page.run(PageId::notepad), PageId::score);
    EXPECT_EQ(ctx->settings.current_page, PageId::librarian);
    EXPECT_EQ(log, (std::vector<std::string>{"open from 3", "step", "key 116", "step typing", "mouse", "step",
                                             "key 27", "step", "close"}))
        << "z was taken before the page and made no step";
    EXPECT_GE(page.follows, 4) << "the page follows the playback on every pass";
    // The toolkit's redraw reaches the page that ran.
    ASSERT_TRUE(tk->page_redraw[page_value(PageId::librarian)]);
    tk->page_redraw[page_value(PageId::librarian)](nullptr, -1);
    EXPECT_EQ(log.back(), "redraw");
}

TEST_F(ToolkitTest, AQuitRequestGoesToTheAnswerAndThePageStays) {
    std::vector<std::string> log;
    LoggingPage page(*tk, log);
    script("wait 10\n");  // the input ends: a quit request on every pass
    EXPECT_THROW(page.run(PageId::pattern), QuitAnswered);
    EXPECT_EQ(page.quits, 2) << "the first answer stayed on the page, which stepped again";
    EXPECT_EQ(log, (std::vector<std::string>{"open from 0", "step", "quit", "quit"}));
}

}  // namespace
}  // namespace kadenzo::ui::test
