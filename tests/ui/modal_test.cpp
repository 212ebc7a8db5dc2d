// The pieces of the modal dialog pattern: the next key or click, a value
// button edited and clamped, an option group.
#include "ui/modal.h"

#include <gtest/gtest.h>

#include "toolkit_test_util.h"
#include "ui/dbox.h"
#include "ui/draw.h"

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

}  // namespace
}  // namespace kadenzo::ui::test
