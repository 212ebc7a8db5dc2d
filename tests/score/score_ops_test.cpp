// The score's measure operations on a table of cases, and the score's
// dialogs driven by scripted clicks and keys: the measure edit strip acting
// on the clicked measure, the section to play and the measure-number interval.
#include "model/score_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ui/toolkit_test_util.h"
#include "dialogs/score/measure_edit_strip.h"
#include "dialogs/score/score_dialogs.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo {
namespace {

// Selects which of the three score operations a case calls. The separate ifs below dispatch on it,
// so each case runs exactly one operation.
enum class Op { insert, clear, erase };

// One row of the table. Probes are spot checks of `pat` after the operation. The loop at the end
// of each case also checks every slot past the new count.
struct OpCase {
    const char* what;
    int measures;     // measures before, measure m holding pattern m % 50
    int first;        // first_measure before
    Op op;
    // The 0-based measure where the operation starts, and how many measures it covers.
    int at, n;
    int count_after;
    int first_after;
    std::vector<std::pair<int, int>> probes;  // (measure, pattern) after
};

// Sets the count and rewrites all `kMeasureSlots` slots, so nothing from an earlier case survives.
// For example, with `measures` 32, `pat[31]` is 31 and `pat[32]` onward is -1.
void fill_score(Context& ctx, int measures) {
    ctx.score.measure_count = static_cast<int16_t>(measures);
    // The -1 filler past the count is what the final loop of the table test expects to remain
    // after any operation.
    for (int m = 0; m < kMeasureSlots; ++m) ctx.score.pat[m] = static_cast<int16_t>(m < measures ? m % 50 : -1);
}

TEST(ScoreOps, MeasureOperationsKeepTheScoreInItsLimits) {
    // For "delete near the end", 40 measures with 10 erased from 36 leaves 36, because only four
    // exist there. `first_measure` moves from 12 to 8, which is 36 - 28. In the 28-minimum case,
    // only measures 0 and 1 go, so pattern 2 lands on measure 0.
    const OpCase cases[] = {
        {"insert at 0 shifts everything right", 32, 0, Op::insert, 0, 2, 34, 0,
         {{0, -1}, {1, -1}, {2, 0}, {33, 31}, {34, -1}}},
        {"insert at the end adds empty measures", 32, 0, Op::insert, 32, 3, 35, 0,
         {{31, 31}, {32, -1}, {34, -1}, {35, -1}}},
        {"insert into a nearly full score", 1999, 0, Op::insert, 0, 1, 2000, 0, {{0, -1}, {1999, 1998 % 50}}},
        {"delete near the end removes what exists; the view follows", 40, 12, Op::erase, 36, 10, 36, 8,
         {{35, 35}, {36, -1}, {39, -1}}},
        {"delete never leaves fewer than 28", 30, 2, Op::erase, 0, 10, 28, 0, {{0, 2}, {27, 29}, {28, -1}}},
        {"delete in the middle closes the gap", 40, 0, Op::erase, 5, 3, 37, 0, {{4, 4}, {5, 8}, {36, 39}, {37, -1}}},
        {"clear past the end stops at the last slot", 2000, 0, Op::clear, 1995, 10, 2000, 0,
         {{1994, 1994 % 50}, {1995, -1}, {1999, -1}}},
        {"clear keeps the count", 40, 0, Op::clear, 10, 5, 40, 0, {{9, 9}, {10, -1}, {14, -1}, {15, 15}}},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.what);
        Context ctx;
        fill_score(ctx, c.measures);
        ctx.score.first_measure = static_cast<int16_t>(c.first);
        // Cleared first, so the check below proves the operation itself marked the work as
        // changed.
        ctx.settings.work_changed = 0;
        if (c.op == Op::insert) score_insert(ctx, c.at, c.n);
        if (c.op == Op::clear) score_clear_measures(ctx, c.at, c.n);
        if (c.op == Op::erase) score_delete(ctx, c.at, c.n);
        EXPECT_EQ(ctx.score.measure_count, c.count_after);
        EXPECT_EQ(ctx.score.first_measure, c.first_after);
        EXPECT_EQ(ctx.settings.work_changed, 1);
        for (const auto& [m, p] : c.probes) EXPECT_EQ(ctx.score.pat[m], p) << "measure " << m;
        // ASSERT stops at the first stale slot instead of reporting up to 2000 failures.
        for (int m = ctx.score.measure_count; m < kMeasureSlots; ++m) ASSERT_EQ(ctx.score.pat[m], -1) << m;
    }
}

// A made-up grid for the strip: measures 10 pixels wide from x = 100, y 20..200.
class ScoreDialogsTest : public ui::test::ToolkitTest {
protected:
    // `columns` maps the pointer to a grid column 0..27, or -1 outside the grid. For example, x
    // 135 gives (135 - 100) / 10 = 3.
    ScoreDialogsTest() {
        columns = [this] {
            if (tk->mouse_x < 100 || tk->mouse_y < 20 || tk->mouse_y > 200) return -1;
            const int c = (tk->mouse_x - 100) / 10;
            // Only 28 columns exist, so a pointer past x 379 is also outside.
            return c < 28 ? c : -1;
        };
        // Every test in this fixture starts from 40 filled measures.
        fill_score(*ctx, 40);
    }
    template <class Fn>
    int run(const std::string& text, Fn dialog) {
        let_go();
        script(text);
        return dialog();
    }
    // Aims at a column's middle: column 3 gives x 135, which `columns` maps back to 3.
    static std::string click_column(int c) { return "click " + std::to_string(105 + 10 * c) + " 100\n"; }

    ColumnAtPointer columns;
};

TEST_F(ScoreDialogsTest, StripKindsActOnTheClickedMeasure) {
    struct Case {
        int kind;
        int first;
        const char* typed;  // count typed first, or null
        int column;
        int count_after;
        std::vector<std::pair<int, int>> probes;
    };
    const Case cases[] = {
        {kStripInsert, 0, nullptr, 3, 41, {{2, 2}, {3, -1}, {4, 3}}},
        {kStripAppend, 10, "2", 3, 42, {{13, 13}, {14, -1}, {15, -1}, {16, 14}}},
        {kStripClear, 0, "3", 5, 40, {{4, 4}, {5, -1}, {7, -1}, {8, 8}}},
        {kStripDelete, 0, "2", 0, 38, {{0, 2}, {37, 39}, {38, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        fill_score(*ctx, 40);
        ctx->score.first_measure = static_cast<int16_t>(c.first);
        // y 250 lies outside the grid, so this first click leaves the strip open, and the column
        // click that follows is the one that acts.
        std::string text = "click 300 250\n" + click_column(c.column);  // outside the grid: the strip stays
        // When a count is given, the count field is clicked, filled and confirmed before any strip
        // clicks.
        if (c.typed) text = std::string("click 169 305\ntype \"") + c.typed + "\"\nkey Enter\n" + text;
        const int flags = run(text, [&] { return score_edit_strip(*tk, c.kind, columns); });
        EXPECT_EQ(flags, kRedrawScoreGrid);
        EXPECT_EQ(ctx->score.measure_count, c.count_after);
        for (const auto& [m, p] : c.probes) EXPECT_EQ(ctx->score.pat[m], p) << "measure " << m;
    }
}

TEST_F(ScoreDialogsTest, TheSorryFormClosesOnAnyClickAndChangesNothing) {
    // Inserting or appending into 2000 measures, or deleting from 28, is refused. The first test's
    // cases show these as the score's upper and lower limits.
    for (const auto& [kind, measures] : {std::pair{kStripInsert, 2000}, std::pair{kStripAppend, 2000},
                                         std::pair{kStripDelete, 28}}) {
        fill_score(*ctx, measures);
        // One click dismisses the form; the zero flags mean nothing needs redrawing.
        const int flags = run(click_column(2), [&] { return score_edit_strip(*tk, kind, columns); });
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(ctx->score.measure_count, measures);
        EXPECT_EQ(ctx->score.pat[2], 2);
    }
}

TEST_F(ScoreDialogsTest, SectionEndsPullAndPushEachOther) {
    struct Case {
        int start, end;      // section before (0-based)
        const char* button;  // "from" or "to"
        const char* typed;
        const char* close;   // "key Enter" or "key Esc"
        int start_after, end_after;
    };
    // Typed values are 1-based, and the stored ends are 0-based: "5" becomes 4. In the last case,
    // 50..70 is first clamped into the 40 measures, so typing "2" gives 1..39.
    const Case cases[] = {
        {9, 19, "to", "5", "key Enter", 4, 4},       // "to" below "from" pulls "from" down
        {9, 19, "from", "31", "key Enter", 30, 30},  // "from" above "to" pushes "to" up
        {9, 19, "to", "99", "key Enter", 9, 39},     // clamped to the measures there are
        {9, 19, "from", "3", "key Esc", 9, 19},      // cancelled
        {50, 70, "from", "2", "key Enter", 1, 39},   // opened clamped into the score
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.typed);
        ctx->settings.current_page = 1;
        ctx->play_settings.play_range_mode = 0;
        // The menu is rebuilt for page 1, so the check marks read below belong to the score page's
        // menu.
        ui::mbar_build(*tk);
        ctx->play_settings.section_start = static_cast<int16_t>(c.start);
        ctx->play_settings.section_end = static_cast<int16_t>(c.end);
        // The screen positions of the "from" and "to" fields.
        const std::string at = std::string(c.button) == "from" ? "410 265" : "410 245";
        run("click " + at + "\ntype \"" + c.typed + "\"\nkey Enter\n" + c.close + "\n",
            [&] { return section_dialog(*tk); });
        EXPECT_EQ(ctx->play_settings.section_start, c.start_after);
        EXPECT_EQ(ctx->play_settings.section_end, c.end_after);
        const bool ok = std::string(c.close) == "key Enter";
        // Enter switches the range to mode 3 and moves the Options check mark from entry 0 to
        // entry 3. Esc leaves both untouched.
        EXPECT_EQ(ctx->play_settings.play_range_mode, ok ? 3 : 0);
        EXPECT_EQ(tk->mbar.checked(ui::score_menu::kOptions, 3), ok);
        EXPECT_EQ(tk->mbar.checked(ui::score_menu::kOptions, 0), !ok);
    }
}

TEST_F(ScoreDialogsTest, MeasureNumberIntervalIsClampedToOneAndUp) {
    struct Case {
        const char* typed;
        const char* close;
        int interval;
        int flags;
    };
    // "0" is raised to 1. Esc and Cancel keep the old interval of 4 and return no redraw flags.
    const Case cases[] = {{"0", "key Enter", 1, kRedrawNumbers},
                          {"8", "key Enter", 8, kRedrawNumbers},
                          {"8", "key Esc", 4, 0},
                          {"8", "click 325 225", 4, 0}};  // "Cancel"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ctx->score.number_interval = 4;
        // The first Enter only commits the typed field; `c.close` then confirms or cancels the
        // dialog.
        const int flags = run(std::string("click 497 270\ntype \"") + c.typed + "\"\nkey Enter\n" + c.close + "\n",
                              [&] { return measure_numbers_dialog(*tk); });
        EXPECT_EQ(ctx->score.number_interval, c.interval);
        EXPECT_EQ(flags, c.flags);
    }
}

}  // namespace
}  // namespace kadenzo
