// The colour dialogs and the pattern-name dialog driven by scripted clicks
// and keys: which item the keys and clicks edit, what "OK" and "Cancel"
// store, the redraw flags, and the colours the toolkit draws in afterwards.
#include "dialogs/pattern/display_dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "../ui/toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::pattern {
namespace {

std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Each test starts from the stored settings colours on a cleared screen, so the toolkit and the
// settings agree before a dialog runs.
class DisplayDialogsTest : public ui::test::ToolkitTest {
protected:
    DisplayDialogsTest() {
        tk->color_foreground = ctx->settings.color_foreground;
        tk->color_background = ctx->settings.color_background;
        ui::use_normal_colours(*tk);
        ui::clear_screen(*tk);
    }
    // Arms a script and runs one dialog. The work_changed flag is zeroed after the script is set,
    // so each check sees only what this dialog did to it. The result is whatever the dialog
    // returns.
    template <class Fn>
    int run(const std::string& text, Fn dialog) {
        let_go();
        script(text);
        ctx->settings.work_changed = 0;
        return dialog();
    }
    // Reads the stored name up to its first NUL.
    std::string name(int p) const { return ctx->patterns[p].name.data(); }
};

// --- "Select Display Colors" ---

std::string colour(int i) { return point(213 + 44 * (i % 4), 253 - 15 * (i / 4)); }
// Item k sits 31 units lower than item k - 1. So sample(1) is 482 229, the background sample that
// the painting test reads back.
std::string sample(int k) { return point(482, 260 - 31 * k); }
std::string marker(int k) { return point(422, 260 - 31 * k); }
const std::string kOk = "click " + point(407, 162) + "\n";
const std::string kCancel = "click " + point(313, 162) + "\n";

// One colour-dialog run: its script, the three stored colours expected afterwards, and the
// dialog's expected return.
struct ColourCase {
    const char* what;
    std::string script;
    std::array<int, 3> colours;  // foreground, background, unused
    int flags;
};

TEST_F(DisplayDialogsTest, DisplayColorsEditTheItemTheKeysAndClicksChoose) {
    const ColourCase cases[] = {
        {"foreground first", "click " + colour(4) + "\nkey Enter\n", {4, 15, 7}, -1},
        {"Shift-Tab from Foreground goes to Unused Area", "key Shift-Tab\nclick " + colour(4) + "\nkey Enter\n", {0, 15, 4}, -1},
        {"Tab wraps after Unused Area", "key Tab\nkey Tab\nkey Tab\nclick " + colour(4) + "\nkey Enter\n", {4, 15, 7}, -1},
        {"the same colour twice", "click " + colour(9) + "\nkey Tab\nclick " + colour(9) + "\n" + kOk, {9, 9, 7}, -1},
        {"F keys, samples and markers", "key F3\nclick " + colour(2) + "\nclick " + sample(1) + "\nclick " + colour(3) +
             "\nclick " + marker(0) + "\nclick " + colour(12) + "\n" + kOk, {12, 3, 2}, -1},
        {"Esc keeps everything", "click " + colour(5) + "\nkey Esc\n", {0, 15, 7}, 0},
        {"Cancel keeps everything", "key F2\nclick " + colour(5) + "\n" + kCancel, {0, 15, 7}, 0},
    };
    // Each case begins from the same colours (0, 15, 7), so no case depends on what an earlier one
    // stored.
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        Settings& s = ctx->settings;
        s.color_foreground = 0, s.color_background = 15, s.color_unused = 7;
        tk->color_foreground = 0, tk->color_background = 15;
        EXPECT_EQ(run(c.script, [&] { return display_colors_dialog(*tk); }), c.flags);
        EXPECT_EQ((std::array<int, 3>{s.color_foreground, s.color_background, s.color_unused}), c.colours);
        // Per the cases, a nonzero return comes with work_changed set to 1; Esc and Cancel return
        // 0 and leave it at 0.
        EXPECT_EQ(s.work_changed, c.flags != 0 ? 1 : 0);
        // The toolkit draws in the stored colours from now on.
        EXPECT_EQ(tk->color_foreground, s.color_foreground);
        EXPECT_EQ(tk->color_background, s.color_background);
    }
}

// Checks that the dialog repaints the edited item's sample on screen before anything is stored.
TEST_F(DisplayDialogsTest, DisplayColorsPaintTheSampleOfTheEditedItem) {
    // The script stops with the dialog open (the end reads as Esc), after
    // giving the background colour 4.
    let_go();
    script("key F2\nclick " + colour(4) + "\nwait 10\n");
    // Stays -1 until the first poll tick after the script has run out. Then it takes the pixel at
    // sample(1) once, while the dialog is still open.
    int painted = -1;
    ctx->hooks.poll_tick = [&](Context&) {
        if (painted < 0 && platform.script_finished()) painted = at(482, 229);
    };
    // The 4 appeared only on the sample: the dialog closed with 0 and the stored background is
    // still 15.
    EXPECT_EQ(display_colors_dialog(*tk), 0);
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(ctx->settings.color_background, 15);
}

// --- "Select Pattern Display Attributes" ---

std::string type_pattern(int i) { return point(258 + 44 * (i % 4), 266 - 15 * (i / 4)); }
// Grids of four per row, 15 units apart. For example, type_colour(6) is 144 250 (column 2, row 1).
std::string type_colour(int i) { return point(56 + 44 * (i % 4), 265 - 15 * (i / 4)); }
std::string type_sample(int k) { return point(486, 266 - 15 * k); }

TEST_F(DisplayDialogsTest, PatternAttributesStoreThePatternAndColourOfEachType) {
    Settings& s = ctx->settings;
    // Copies kept so the second run can start from the original tables.
    const auto colours = s.type_color;
    const auto patterns = s.type_pattern;
    EXPECT_EQ(run("key F3\nclick " + type_pattern(5) + "\nclick " + type_colour(2) + "\nkey Shift-Tab\nclick " +
                      type_colour(6) + "\nclick " + type_sample(0) + "\nclick " + type_pattern(31) + "\nkey Enter\n",
                  [&] { return pattern_attributes_dialog(*tk); }),
              0x8000);
    // Per these checks, F3 sent the first picks to type 2, Shift-Tab moved to type 1, and the
    // click on sample 0 moved to type 0.
    EXPECT_EQ(s.type_pattern[2], 5);
    EXPECT_EQ(s.type_color[2], 2);
    EXPECT_EQ(s.type_color[1], 6);
    EXPECT_EQ(s.type_pattern[0], 31);
    // Type 3 was never chosen, so its colour is unchanged.
    EXPECT_EQ(s.type_color[3], colours[3]);
    EXPECT_EQ(s.work_changed, 1);

    s.type_color = colours;
    s.type_pattern = patterns;
    // The click at 313 127 closes with 0. The pattern picked for the next type is not stored, and
    // work_changed stays 0.
    EXPECT_EQ(run("key Tab\nclick " + type_pattern(7) + "\nclick " + point(313, 127) + "\n",
                  [&] { return pattern_attributes_dialog(*tk); }),
              0);
    EXPECT_EQ(s.type_pattern, patterns);
    EXPECT_EQ(s.work_changed, 0);
}

// --- "Edit Pattern Name" ---

struct NameCase {
    // One name-dialog run: its script, the name expected afterwards and the expected work_changed.
    const char* what;
    std::string script;
    const char* name;
    int changed;
};

TEST_F(DisplayDialogsTest, PatternNameTakesANonEmptyNameOnly) {
    const std::string ok = "click " + point(405, 114) + "\n";
    const std::string cancel = "click " + point(315, 114) + "\n";
    const NameCase cases[] = {
        {"typing goes on from the name", "type \"b\"\nkey Enter\n", "Pattern 3b", 1},
        {"Delete, then a new name", "key Delete\ntype \"Intro\"\nkey Enter\n", "Intro", 1},
        {"taken with OK", "key Delete\ntype \"Verse\"\n" + ok, "Verse", 1},
        {"cleared with Delete", "key Delete\nkey Enter\n", "Pattern 3", 0},
        {"cleared with Backspace",
         "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
             "key Backspace\nkey Backspace\nkey Backspace\nkey Enter\n", "Pattern 3", 0},
        {"Esc", "key Delete\ntype \"Verse\"\nkey Esc\n", "Pattern 3", 0},
        {"Cancel", "key Delete\ntype \"Verse\"\n" + cancel, "Pattern 3", 0},
        {"at most 23 characters", "key Delete\ntype \"abcdefghijklmnopqrstuvwxyz\"\nkey Enter\n",
         "abcdefghijklmnopqrstuvw", 1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the nine characters and an explicit NUL, so every case starts from "Pattern 3".
        std::memcpy(ctx->patterns[2].name.data(), "Pattern 3\0", 10);
        // Every case returns 0; only the name and work_changed show the outcome.
        EXPECT_EQ(run(c.script, [&] { return pattern_name_dialog(*tk, 2); }), 0);
        EXPECT_EQ(name(2), c.name);
        // The flag is 1 only when a non-empty name was taken. An emptied entry keeps the old name
        // and leaves the flag at 0.
        EXPECT_EQ(ctx->settings.work_changed, c.changed);
    }
    // Editing index 2 never reaches index 1.
    EXPECT_EQ(name(1), "Pattern 2");
}

}  // namespace
}  // namespace kadenzo::pattern
