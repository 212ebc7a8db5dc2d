// The pieces of the modal dialog pattern: the next key or click, a value
// button edited and clamped, an option group.
#include "toolkit/modal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "toolkit_test_util.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"

namespace kadenzo::ui::test {
namespace {

class ModalTest : public ToolkitTest {
protected:
    ModalTest() {
        dbox_open(*tk, 4, 100, 100, 500, 300);
        dbox_button(*tk, 0, 120, 120, 200, 140, "OK");
        dbox_button(*tk, 1, 300, 200, 360, 220, "16");
        dbox_button(*tk, 2, 120, 250, 140, 262, "");
        dbox_button(*tk, 3, 160, 250, 180, 262, "");
        dbox_draw(*tk, 1, 3, "Sample");
    }
};

TEST_F(ModalTest, EventsAreKeysAndClicksAndAQuitIsEscape) {
    script("key Up\ntype \"a\"\nrclick 150 130\nclick 150 130\nclick 450 280\n");
    DialogEvent e = dialog_event(*tk);
    EXPECT_TRUE(e.extended);
    EXPECT_FALSE(e.accept() || e.cancel());
    e = dialog_event(*tk);
    EXPECT_TRUE(e.is_key('a'));
    e = dialog_event(*tk);  // a right click is told apart from a left one
    EXPECT_TRUE(e.right);
    EXPECT_FALSE(e.click || e.accept() || e.cancel());
    EXPECT_EQ(e.hit, 0);
    e = dialog_event(*tk);
    EXPECT_TRUE(e.click);
    EXPECT_FALSE(e.right);
    EXPECT_EQ(e.hit, 0);
    e = dialog_event(*tk);
    EXPECT_TRUE(e.click);
    EXPECT_EQ(e.hit, -1);
    EXPECT_TRUE(dialog_event(*tk).cancel());  // the script has ended
}

TEST_F(ModalTest, EditValueClampsAndShowsTheClampedValue) {
    struct Case {
        const char* script;
        int value;
    };
    const Case cases[] = {
        {"type \"20\"\nkey Enter\n", 20},
        {"type \"99\"\nkey Enter\n", 32},  // above the range
        {"type \"-4\"\nkey Enter\n", 4},    // no minus sign for a range from 1
        {"type \"0\"\nkey Enter\n", 1},
        {"click 450 280\n", 16},            // nothing typed keeps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        point_at(330, 210);
        script(c.script);
        EXPECT_EQ(edit_value(*tk, 1, 16, 1, 32, 2), c.value);
        const auto now = pixels();
        dbox_number(*tk, c.value, 1);
        EXPECT_EQ(pixels(), now);  // the button shows the value
    }
}

TEST_F(ModalTest, OptionGroupMarksTheSelectedButtonOnly) {
    draw_options(*tk, 2, 2, 1);
    EXPECT_EQ(at(130, 256), 0);
    EXPECT_EQ(at(170, 256), 15);
    draw_options(*tk, 2, 2, 0);
    EXPECT_EQ(at(130, 256), 15);
    EXPECT_EQ(at(170, 256), 0);
}

// Button 0 is OK, button 3 Cancel; the handler ends the dialog on "y"
// (OK) and "n" (Cancel) and counts what it was given.
TEST_F(ModalTest, TheLoopEndsOnOkCancelAndTheHandlersAnswer) {
    struct Case {
        const char* script;
        bool ok;
        int handled;
    };
    const Case cases[] = {
        {"key Enter\n", true, 0},
        {"key Esc\n", false, 0},
        {"click 150 130\n", true, 0},                               // OK
        {"click 170 256\n", false, 0},                              // Cancel
        {"type \"y\"\n", true, 1},
        {"type \"n\"\n", false, 1},
        {"rclick 150 130\nclick 450 280\nclick 130 256\nkey Enter\n", true, 3},
        {"type \"x\"\n", false, 1},                               // the script ends: a quit, as Escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        platform.clear_quit_request();
        script(c.script);
        int handled = 0;
        const bool ok = modal_loop(*tk, 0, 3, [&](const DialogEvent& e) {
            ++handled;
            if (e.is_key('y')) return ModalStep::ok;
            if (e.is_key('n')) return ModalStep::cancel;
            return ModalStep::stay;
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(handled, c.handled);
    }
}

// The dialog closes with the store's flags after OK and with 0 after Cancel;
// the store runs on OK only.
TEST_F(ModalTest, ModalDialogStoresOnOkAndClosesWithItsFlags) {
    std::vector<int> closed;
    tk->page_redraw[tk->ctx.settings.current_page] = [&](const gfx::Rect*, int flags) { closed.push_back(flags); };
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        closed.clear();
        if (tk->dbox.count == 0) {
            dbox_open(*tk, 4, 100, 100, 500, 300);
            dbox_button(*tk, 0, 120, 120, 200, 140, "OK");
            dbox_button(*tk, 3, 160, 250, 180, 262, "");
            dbox_draw(*tk, 1, 3, "Sample");
        }
        let_go();
        platform.clear_quit_request();
        script(ok ? "click 450 280\nkey Enter\n" : "click 170 256\n");
        int stores = 0, clicks = 0;
        const int flags = modal_dialog(
            *tk, 0, 3, [&](const DialogEvent& e) { clicks += e.click ? 1 : 0; },
            [&] {
                ++stores;
                return 0x30;
            });
        EXPECT_EQ(flags, ok ? 0x30 : 0);
        EXPECT_EQ(stores, ok ? 1 : 0);
        EXPECT_EQ(clicks, ok ? 1 : 0);
        EXPECT_EQ(tk->dbox.count, 0) << "closed";
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0], flags);
    }
}

// A name field of three characters takes typed characters, Backspace and
// Delete; the keys it does not take are events. A left press goes to the
// press handler, which makes a press on button 0 a click on it (OK) and
// ignores the others; after_pass runs after every pass.
TEST_F(ModalTest, AFieldTakesItsKeysAndThePressHandlerTheLeftPresses) {
    struct Case {
        const char* script;
        bool ok;
        const char* text;
        int events;   // given to the dialog's handler
        int presses;  // given to the press handler
    };
    const Case cases[] = {
        {"type \"ab\"\nkey Backspace\ntype \"c\"\nkey Enter\n", true, "ac", 0, 0},
        {"type \"ab\"\nkey Delete\ntype \"x\"\nkey Esc\n", false, "x", 0, 0},
        {"type \"abcd\"\nkey Up\nkey Enter\n", true, "abc", 2, 0},  // "d" does not fit
        {"click 450 280\nclick 150 130\n", true, "", 0, 2},
        {"rclick 150 130\ntype \"z\"\n", false, "z", 0, 0},  // the script ends: a quit
    };
    const gfx::Rect r(220, 160, 290, 175);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        platform.clear_quit_request();
        script(c.script);
        std::array<char, 4> text{};
        const TextField field{r, 3, text};
        int events = 0, presses = 0, passes = 0;
        const DialogInput input{&field,
                                [&]() -> std::optional<DialogEvent> {
                                    ++presses;
                                    wait_click(*tk);
                                    if (!mouse_in(*tk, tk->dbox.br[0])) return std::nullopt;
                                    DialogEvent e;
                                    e.click = true;
                                    e.hit = 0;
                                    return e;
                                },
                                [&] { ++passes; }};
        const bool ok = modal_loop(*tk, 0, 3, input, [&](const DialogEvent&) { ++events; });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(std::string(text.data()), c.text);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(presses, c.presses);
        EXPECT_GT(passes, events + presses);
    }
}

// A box of its own rules gets every event, Enter, Escape and a quit included.
TEST_F(ModalTest, ModalWaitGivesEveryEventToTheHandler) {
    script("key Enter\nkey Esc\nclick 150 130\ntype \"y\"\n");
    std::vector<int> keys;
    int clicks = 0;
    const auto handler = [&](const DialogEvent& e) {
        if (e.click) ++clicks;
        else keys.push_back(e.key);
        if (e.is_key('y')) return ModalStep::ok;
        return keys.size() > 3 ? ModalStep::cancel : ModalStep::stay;
    };
    EXPECT_TRUE(modal_wait(*tk, DialogInput{}, handler));
    EXPECT_EQ(keys, (std::vector<int>{platform::KEY_ENTER, platform::KEY_ESCAPE, 'y'}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(modal_wait(*tk, DialogInput{}, handler));  // the script has ended: Escape
    EXPECT_EQ(keys.back(), platform::KEY_ESCAPE);
}

}  // namespace
}  // namespace kadenzo::ui::test
