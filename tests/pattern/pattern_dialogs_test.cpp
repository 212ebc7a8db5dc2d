// The pattern page's prompt strips and the copy dialog driven by scripted
// clicks and keys: what they do to the document and the redraw flags they
// return. The page below the strips is a made-up grid of cells.
#include "dialogs/pattern/pattern_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../ui/toolkit_test_util.h"
#include "model/note_store.h"
#include "dialogs/score/measure_edit_strip.h"

namespace kadenzo::pattern {
namespace {

using NoteTuple = std::tuple<int, int, int, int>;  // line, start, length, loudness

// The made-up grid: divisions 5 pixels wide from x 100, lines 10 pixels high
// from y 20 (line 0 at the bottom), as many columns as the measure has.
constexpr int kGridLeft = 100;
constexpr int kGridBottom = 20;

class PatternDialogsTest : public ui::test::ToolkitTest {
protected:
    PatternDialogsTest() {
        cells = [this]() -> std::optional<GridCell> {
            const Pattern& pattern = ctx->patterns[ctx->settings.current_pattern];
            const int division = (tk->mouse_x - kGridLeft) / 5;
            const int line = (tk->mouse_y - kGridBottom) / 10;
            // C++ division truncates toward zero, so x 96..99 would give division 0. The explicit
            // edge checks are what exclude points left of or below the grid.
            if (tk->mouse_x < kGridLeft || tk->mouse_y < kGridBottom) return std::nullopt;
            // Columns follow the current pattern's meter: a 4 x 4 measure has 16 columns, ending
            // at x 180.
            if (division >= pattern.measure_divisions() || line >= kLineCount) return std::nullopt;
            return GridCell{line, division};
        };
    }

    // A click position inside the cell.
    static std::string cell(int line, int division) {
        // +2 and +5 fall inside the 5 x 10 cell. For example, cell(7, 6) is (132, 95).
        return std::to_string(kGridLeft + 5 * division + 2) + " " + std::to_string(kGridBottom + 10 * line + 5);
    }
    static std::string click_cell(int line, int division) { return "click " + cell(line, division) + "\n"; }

    void set_meter(int p, int beats, int divisions) {
        ctx->patterns[p].beats_per_measure = static_cast<int16_t>(beats);
        ctx->patterns[p].divisions_per_beat = static_cast<int16_t>(divisions);
    }
    void add(int p, int line, int start, int length, int loudness = 4) {
        ASSERT_TRUE(insert_note(*ctx, p, line, start, length, loudness, false));
    }
    std::vector<NoteTuple> notes(int p) const {
        std::vector<NoteTuple> out;
        // Walks the pattern's linked list from its head through next for note_count steps, so the
        // result is in list order and includes loudness.
        NoteRef ref = ctx->patterns[p].notes;
        for (int i = 0; i < ctx->patterns[p].note_count; ++i) {
            const Note& n = ctx->store.pool[ref];
            out.emplace_back(n.line, n.start, n.length, n.loudness);
            ref = n.next;
        }
        return out;
    }
    // Keeps only the tuples whose first element (the line) matches.
    std::vector<NoteTuple> notes_of_line(int p, int line) const {
        std::vector<NoteTuple> out;
        for (const NoteTuple& n : notes(p))
            if (std::get<0>(n) == line) out.push_back(n);
        return out;
    }
    // Runs one dialog with a fresh script and every button up beforehand.
    template <class Fn>
    int run(const std::string& text, Fn dialog) {
        // Releasing the buttons first means no press left from an earlier run reaches the new
        // dialog.
        let_go();
        script(text);
        ctx->settings.work_changed = 0;
        return dialog();
    }
    // kind selects which line or beat edit the strip performs when a cell is clicked.
    int click_edit(int kind, const std::string& text) {
        return run(text, [&] { return edit_by_click(*tk, kind, cells); });
    }

    CellAtPointer cells;
};

TEST_F(PatternDialogsTest, RefusedBeatEditsShowTheSorryFormAndChangeNothing) {
    struct Case {
        int beats, divisions, kind;
        const char* script;
    };
    // The first three cases would break a rule: 80 divisions, more than 32 beats, or no beat left.
    // The refusal form appears, and the click or key that follows only closes it.
    const Case cases[] = {
        {4, 16, kInsertBeat, "click 102 25\n"},  // 5 x 16 = 80 divisions: too many
        {32, 1, kAppendBeat, "click 102 25\n"},  // 32 beats already
        {1, 4, kDeleteBeat, "click 102 25\n"},   // the only beat
        {4, 16, kInsertBeat, "key Enter\n"},
        {1, 4, kDeleteBeat, "click 300 330\nclick 102 25\n"},  // a click in the strip closes it too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        set_meter(0, c.beats, c.divisions);
        // Empties pattern 0 so each case starts with just the one note added next.
        release_pattern_notes(*ctx, 0);
        add(0, 0, 0, 1);
        // A refused edit returns no redraw flags and leaves work_changed at 0.
        EXPECT_EQ(click_edit(c.kind, c.script), 0);
        EXPECT_EQ(ctx->patterns[0].beats_per_measure, c.beats);
        EXPECT_EQ(notes(0), (std::vector<NoteTuple>{{0, 0, 1, 4}}));
        EXPECT_EQ(ctx->settings.work_changed, 0);
    }
    // 31 x 2 may grow to 64 divisions: the click inserts.
    set_meter(0, 31, 2);
    EXPECT_EQ(click_edit(kInsertBeat, click_cell(0, 0)), kRedrawGrid);
    EXPECT_EQ(ctx->patterns[0].beats_per_measure, 32);
    EXPECT_EQ(notes(0), (std::vector<NoteTuple>{{0, 2, 1, 4}}));
}

TEST_F(PatternDialogsTest, BeatEditsActOnTheClickedBeat) {
    struct Case {
        int kind;
        int beats_after;
        std::vector<NoteTuple> after;
    };
    // 4 x 4, notes in beats 0, 1 and 2; the click falls in beat 1 (division 6).
    const Case cases[] = {
        {kInsertBeat, 5, {{1, 0, 1, 4}, {2, 9, 1, 4}, {3, 13, 1, 4}}},
        {kAppendBeat, 5, {{1, 0, 1, 4}, {2, 5, 1, 4}, {3, 13, 1, 4}}},
        {kClearBeat, 4, {{1, 0, 1, 4}, {3, 9, 1, 4}}},
        {kDeleteBeat, 3, {{1, 0, 1, 4}, {3, 5, 1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        set_meter(0, 4, 4);
        release_pattern_notes(*ctx, 0);
        add(0, 1, 0, 1);
        add(0, 2, 5, 1);
        add(0, 3, 9, 1);
        EXPECT_EQ(click_edit(c.kind, click_cell(7, 6)), kRedrawGrid);
        EXPECT_EQ(ctx->patterns[0].beats_per_measure, c.beats_after);
        EXPECT_EQ(notes(0), c.after);
        EXPECT_EQ(ctx->settings.work_changed, 1);
    }
}

TEST_F(PatternDialogsTest, ClicksThatHitNoCellOrTheStripKeepItOpen) {
    set_meter(0, 4, 4);
    add(0, 3, 2, 1);
    add(0, 4, 2, 1);
    // Below the grid, beyond its last column, inside the strip, the right
    // button: then the line is cleared.
    const std::string text = "click 50 10\nclick 600 100\nclick 300 300\nrclick " + cell(3, 0) + "\n" +
                             click_cell(3, 0);
    EXPECT_EQ(click_edit(kClearLine, text), kRedrawGrid);
    EXPECT_EQ(notes(0), (std::vector<NoteTuple>{{4, 2, 1, 4}}));
}

TEST_F(PatternDialogsTest, EnterEscapeAndCancelLeaveThePatternAlone) {
    set_meter(0, 4, 4);
    add(0, 3, 2, 1);
    for (const char* text : {"key Esc\n", "key Enter\n", "click 518 305\n"}) {
        SCOPED_TRACE(text);
        // Each script ends the dialog before the cell click, which then lands on nothing, so the
        // note stays. (518, 305) is the strip's Cancel.
        EXPECT_EQ(click_edit(kClearLine, text + click_cell(3, 0)), 0);
        EXPECT_EQ(notes(0).size(), 1u);
        EXPECT_EQ(ctx->settings.work_changed, 0);
    }
    // The copy is cancelled between its two clicks.
    EXPECT_EQ(click_edit(kCopyLine, click_cell(3, 0) + "key Esc\n" + click_cell(5, 0)), 0);
    EXPECT_EQ(notes(0).size(), 1u);
}

TEST_F(PatternDialogsTest, CopyAndMoveTakeTwoClicks) {
    struct Case {
        int kind;
        int from, to;
        int flags;
        std::vector<NoteTuple> after;
    };
    const Case cases[] = {
        {kCopyLine, 2, 2, 0, {{2, 0, 2, 3}, {5, 1, 1, 4}, {2, 8, 1, 7}}},
        {kMoveLine, 2, 2, 0, {{2, 0, 2, 3}, {5, 1, 1, 4}, {2, 8, 1, 7}}},
        {kCopyLine, 2, 5, kRedrawGrid, {{2, 0, 2, 3}, {5, 0, 2, 3}, {2, 8, 1, 7}, {5, 8, 1, 7}}},
        {kMoveLine, 2, 5, kRedrawGrid, {{5, 0, 2, 3}, {5, 8, 1, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.from << " -> " << c.to);
        set_meter(0, 4, 4);
        release_pattern_notes(*ctx, 0);
        add(0, 2, 0, 2, 3);
        add(0, 5, 1, 1);
        add(0, 2, 8, 1, 7);
        EXPECT_EQ(click_edit(c.kind, click_cell(c.from, 3) + "click 600 100\n" + click_cell(c.to, 12)), c.flags);
        EXPECT_EQ(notes(0), c.after);
    }
}

TEST_F(PatternDialogsTest, OffsetTakesTheTypedCountClampedToTheMeasure) {
    struct Case {
        const char* typed;
        std::vector<NoteTuple> after;
    };
    // Notes on the line shift by the count modulo the 16 divisions. "-1" moves 0 to 15 and 15 to
    // 14. "99" is clamped to 15, giving 0 to 15 and 15 to 14. "3" moves 15 to 18, which wraps to
    // 2.
    const Case cases[] = {
        {"-1", {{3, 14, 1, 4}, {3, 15, 1, 4}}},  // 0 wraps to 15, 15 goes to 14
        {"99", {{3, 14, 1, 4}, {3, 15, 1, 4}}},  // clamped to 15
        {"3", {{3, 2, 1, 4}, {3, 3, 1, 4}}},     // 15 + 3 wraps to 2
        {"", {{3, 0, 1, 4}, {3, 15, 1, 4}}},     // 0: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        set_meter(0, 4, 4);
        release_pattern_notes(*ctx, 0);
        add(0, 3, 0, 1);
        add(0, 3, 15, 1);
        std::string text = "click 600 100\nclick 300 300\n" + click_cell(3, 7);
        // (169, 305) is the count entry, and Enter accepts the typed text.
        if (*c.typed) text = std::string("click 169 305\ntype \"") + c.typed + "\"\nkey Enter\n" + text;
        EXPECT_EQ(run(text, [&] { return offset_line_dialog(*tk, cells); }), kRedrawGrid);
        EXPECT_EQ(notes(0), c.after);
    }
    // (577, 305) cancels after typing 2, so the later cell click moves nothing and 0 is returned.
    EXPECT_EQ(run("click 169 305\ntype \"2\"\nkey Enter\nclick 577 305\n" + click_cell(3, 7),
                  [&] { return offset_line_dialog(*tk, cells); }),
              0);
    EXPECT_EQ(notes(0), (std::vector<NoteTuple>{{3, 0, 1, 4}, {3, 15, 1, 4}}));
}

TEST_F(PatternDialogsTest, MeasureStripRefusesAtTheScoreLimitsAndClampsTheCount) {
    struct Case {
        int kind;
        int measures;
        const char* typed;  // null: the count is not edited
        int count;          // what a click in the page acts with; -1 refused
    };
    // The expected counts are consistent with limits of 2000 and 28 measures: 2000 - 1990 = 10 for
    // an insert, and 40 - 28 = 12 for a delete. A count of 0 becomes 1, and the default count is
    // 1.
    const Case cases[] = {
        {kStripInsert, 2000, nullptr, -1},
        {kStripAppend, 2000, nullptr, -1},
        {kStripDelete, 28, nullptr, -1},
        {kStripInsert, 1990, nullptr, 1},
        {kStripInsert, 1990, "99", 10},
        {kStripDelete, 40, "99", 12},
        {kStripClear, 40, "0", 1},
        {kStripClear, 40, "-5", 5},  // no minus sign for measures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.measures << " " << (c.typed ? c.typed : ""));
        ctx->score.measure_count = static_cast<int16_t>(c.measures);
        // Each script ends with this click in the page: it either runs the callback or closes the
        // refusal form.
        std::string text = "click 400 100\n";  // refused: this click closes
        if (c.typed) text = std::string("click 169 305\ntype \"") + c.typed + "\"\nkey Enter\n" + text;
        int seen = -1;
        // seen stays -1 when the callback never runs. When it runs, the strip returns the
        // callback's kRedrawScoreGrid.
        const int flags = run(text, [&] {
            return measure_edit_strip(*tk, c.kind, [&](int count) {
                seen = count;
                return kRedrawScoreGrid;
            });
        });
        EXPECT_EQ(seen, c.count);
        EXPECT_EQ(flags, c.count < 0 ? 0 : kRedrawScoreGrid);
    }
}

TEST_F(PatternDialogsTest, SortAsksFirst) {
    struct Case {
        const char* script;
        bool sorts;
    };
    // "y", "Y", Enter and (518, 316) accept. "n", "N", Esc and (518, 294) decline. Other clicks
    // and keys are ignored until one of these arrives.
    const Case cases[] = {
        {"type \"y\"\n", true},       {"type \"Y\"\n", true},  {"key Enter\n", true},
        {"click 518 316\n", true},    {"type \"n\"\n", false}, {"type \"N\"\n", false},
        {"key Esc\n", false},         {"click 518 294\n", false},
        {"click 300 100\ntype \"x\"\ntype \"y\"\n", true},  // other clicks and keys wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // One key everywhere: line 0 alone on channel 1 goes last.
        for (PatternLine& line : ctx->patterns[0].lines) {
            line.channel = 0;
            line.key = 36;
        }
        ctx->patterns[0].lines[0].channel = 1;
        EXPECT_EQ(run(c.script, [&] { return sort_lines_dialog(*tk); }), c.sorts ? kRedrawGrid | kRedrawLineColumn : 0);
        EXPECT_EQ(ctx->patterns[0].lines[0].channel, c.sorts ? 0 : 1);
        EXPECT_EQ(ctx->patterns[0].lines[kLineCount - 1].channel, c.sorts ? 1 : 0);
    }
}

TEST_F(PatternDialogsTest, ClearThePatternOrTheScore) {
    struct Case {
        int mode;
        int flags;
    };
    // Clearing the pattern also redraws the line column in modes 3 and 4, but not in modes 1 and
    // 2.
    for (const Case& c : {Case{1, kRedrawGrid}, Case{3, kRedrawGrid | kRedrawLineColumn},
                          Case{4, kRedrawGrid | kRedrawLineColumn}, Case{2, kRedrawGrid}}) {
        SCOPED_TRACE(c.mode);
        ctx->settings.line_info_mode = static_cast<int16_t>(c.mode);
        add(0, 1, 1, 1);
        ctx->patterns[0].key_transpose = 5;
        // "n" declines and leaves the note.
        EXPECT_EQ(run("type \"n\"\n", [&] { return clear_dialog(*tk, ClearWhat::pattern); }), 0);
        EXPECT_EQ(notes(0).size(), 1u);
        EXPECT_EQ(run("type \"y\"\n", [&] { return clear_dialog(*tk, ClearWhat::pattern); }), c.flags);
        EXPECT_TRUE(notes(0).empty());
        EXPECT_EQ(ctx->patterns[0].key_transpose, 0);  // with its settings
        EXPECT_EQ(ctx->settings.work_changed, 1);
    }
    // Esc keeps the score's 60 measures, while Enter clears the score back to 32 measures.
    ctx->score.measure_count = 60;
    EXPECT_EQ(run("key Esc\n", [&] { return clear_dialog(*tk, ClearWhat::score); }), 0);
    EXPECT_EQ(ctx->score.measure_count, 60);
    EXPECT_EQ(run("key Enter\n", [&] { return clear_dialog(*tk, ClearWhat::score); }), kRedrawScoreGrid);
    EXPECT_EQ(ctx->score.measure_count, 32);
}

// Centres of the copy dialog's buttons.
std::string from_button(int i) { return std::to_string(113 + 24 * (i % 5)) + " " + std::to_string(238 - 15 * (i / 5)); }
// Target buttons sit five to a row from (538, 257), 24 apart, with each row 15 lower.
std::string to_button(int i) { return std::to_string(538 + 24 * (i % 5)) + " " + std::to_string(257 - 15 * (i / 5)); }
// The dialog's Copy button at (405, 81).
const char* const kCopyClick = "click 405 81\n";
// The dialog's Cancel button at (315, 81), which also dismisses the no-target message box.
const char* const kCancelClick = "click 315 81\n";
// The "All" button at (586, 103).
const char* const kAllClick = "click 586 103\n";

class CopyDialogTest : public PatternDialogsTest {
protected:
    CopyDialogTest() {
        set_meter(2, 3, 2);
        add(2, 4, 1, 1);
        add(2, 6, 5, 1);
    }
    int copy(const std::string& text) { return run(text, [&] { return copy_pattern_dialog(*tk); }); }
    // Compares the full (line, start, length, loudness) lists with pattern 2's.
    bool has_source_notes(int p) const { return notes(p) == notes(2); }
};

TEST_F(CopyDialogTest, CopiesTheChosenSourceToEachChosenTarget) {
    // Target 9 is clicked twice, which turns it back off, so only 5 and 7 receive the copy.
    const int flags = copy("click " + from_button(2) + "\nclick " + to_button(5) + "\nclick " + to_button(9) +
                           "\nclick " + to_button(7) + "\nclick " + to_button(9) + "\n" + kCopyClick);
    EXPECT_EQ(flags, kRedrawNames | kRedrawGrid | kRedrawLineColumn);
    for (int p = 0; p < kPatternCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(has_source_notes(p), p == 2 || p == 5 || p == 7);
    }
    EXPECT_EQ(ctx->patterns[5].beats_per_measure, 3);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST_F(CopyDialogTest, TheCheckBoxesChooseWhatIsCopied) {
    // "Notes" off: the meter comes, the notes do not; Enter copies.
    EXPECT_EQ(copy("click " + from_button(2) + "\nclick " + to_button(1) + "\nclick 312 172\nkey Enter\n"), 50);
    EXPECT_EQ(ctx->patterns[1].beats_per_measure, 3);
    EXPECT_TRUE(notes(1).empty());
    // "Pattern Settings" off: the notes come, the meter stays.
    EXPECT_EQ(copy("click " + from_button(2) + "\nclick " + to_button(0) + "\nclick 312 200\n" + kCopyClick), 50);
    EXPECT_EQ(ctx->patterns[0].beats_per_measure, 4);
    EXPECT_TRUE(has_source_notes(0));
}

TEST_F(CopyDialogTest, WithoutATargetTheMessageComesAndTheDialogStays) {
    // The click on "Cancel" only dismisses the message box.
    const int flags = copy("click " + from_button(2) + "\n" + kCopyClick + kCancelClick + "click " + to_button(3) +
                           "\n" + kCopyClick);
    EXPECT_EQ(flags, 50);
    EXPECT_TRUE(has_source_notes(3));
    // Esc and Cancel both close the dialog with 0 and no copy.
    EXPECT_EQ(copy(std::string("click ") + to_button(3) + "\nkey Esc\n"), 0);
    EXPECT_EQ(copy(std::string("click ") + to_button(3) + "\n" + kCancelClick), 0);
    for (int p = 0; p < kPatternCount; ++p) {
        if (p == 2 || p == 3) continue;
        EXPECT_TRUE(notes(p).empty()) << p;
    }
}

TEST_F(CopyDialogTest, AllTurnsEveryTargetOnThenOff) {
    // Twice "All": no target; the message is dismissed by a key.
    EXPECT_EQ(copy("click " + from_button(2) + "\n" + kAllClick + kAllClick + kCopyClick + "type \"x\"\nkey Esc\n"),
              0);
    for (int p = 0; p < kPatternCount; ++p) {
        if (p == 2) continue;
        EXPECT_TRUE(notes(p).empty()) << p;
    }
    // One target on, then "All": every one.
    EXPECT_EQ(copy("click " + from_button(2) + "\nclick " + to_button(4) + "\n" + kAllClick + kCopyClick), 50);
    for (int p = 0; p < kPatternCount; ++p) EXPECT_TRUE(has_source_notes(p)) << p;
}

}  // namespace
}  // namespace kadenzo::pattern
