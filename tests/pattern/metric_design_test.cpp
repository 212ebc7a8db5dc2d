// Pattern meters: the meter change of a pattern (notes rescaled or kept and
// clipped, then normalized) as a table of cases, and the two meter dialogs
// driven by scripted clicks: greyed values, the rescale options, "Cancel"
// and "OK".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "../ui/toolkit_test_util.h"
#include "model/note_store.h"
#include "dialogs/pattern/metric_design.h"
#include "dialogs/pattern/metric_design_dialog.h"
#include "dialogs/pattern/metric_structure_dialog.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "platform/png_file.h"

namespace kadenzo::pattern {
namespace {

using NoteTuple = std::tuple<int, int, int>;  // line, start, length

// One row of the meter-change table: the old meter, the new meter, the two rescale options, and
// the notes before and after as (line, start, length) tuples.
struct MeterCase {
    const char* what;
    int from_beats, from_divisions, to_beats, to_divisions;
    // These are copied into settings.rescale_starts and settings.rescale_durations before
    // change_meter runs, so each row picks its own mode.
    bool starts, durations;
    std::vector<NoteTuple> before, after;  // in list order
};

class MeterChangeTest : public ui::test::ToolkitTest, public ::testing::WithParamInterface<MeterCase> {
protected:
    // Reads pattern p's notes through note_at in index order up to note_count, so comparing with a
    // row's `after` checks the order as well as the values.
    std::vector<NoteTuple> notes(int p) {
        std::vector<NoteTuple> out;
        for (int i = 0; i < ctx->patterns[p].note_count; ++i) {
            const Note& n = note_at(*ctx, p, i);
            out.emplace_back(n.line, n.start, n.length);
        }
        return out;
    }
};

// Gives pattern 4 the row's old meter and notes, then changes the meter. It checks the notes, the
// measure length (beats times divisions), the first division's ticks and the work_changed flag.
TEST_P(MeterChangeTest, RescalesOrClipsTheNotes) {
    const MeterCase& c = GetParam();
    Pattern& pattern = ctx->patterns[4];
    pattern.beats_per_measure = static_cast<int16_t>(c.from_beats);
    pattern.divisions_per_beat = static_cast<int16_t>(c.from_divisions);
    // The 2 is the loudness. Every insertion must succeed or the expected list would be
    // meaningless.
    for (const auto& [line, start, length] : c.before) ASSERT_TRUE(insert_note(*ctx, 4, line, start, length, 2, false));
    ctx->settings.rescale_starts = c.starts;
    ctx->settings.rescale_durations = c.durations;
    // Cleared here so the final check sees only what change_meter set.
    ctx->settings.work_changed = 0;
    change_meter(*ctx, 4, c.to_beats, c.to_divisions);
    EXPECT_EQ(notes(4), c.after);
    EXPECT_EQ(pattern.measure_divisions(), c.to_beats * c.to_divisions);
    // The division lengths follow the new divisions per beat (120 PPQN).
    EXPECT_EQ(pattern.division_ticks[0], 120 / c.to_divisions);
    // work_changed must become 1 only when beats or divisions differ; the
    // "SameMeterChangesNothing" row checks the 0 case.
    const bool changed = c.from_beats != c.to_beats || c.from_divisions != c.to_divisions;
    EXPECT_EQ(ctx->settings.work_changed, changed ? 1 : 0);
}

// First row: 16 divisions become 12, so starts scale by 12/16. Starts 4, 8 and 12 become 3, 6 and
// 9, and 15 becomes 11 after truncation. The length 4 at 9 is not rescaled and is clipped to 12 -
// 9 = 3. Second row: notes starting at 12 or later are dropped, and the note at 10 is clipped to
// 2. In the fourth row, 16 becomes 4: start 8 becomes 2, and length 1 scales to 0.25 but is kept
// at 1.
INSTANTIATE_TEST_SUITE_P(Cases, MeterChangeTest, ::testing::Values(
    MeterCase{"StartsRescaledDurationsClipped", 4, 4, 3, 4, true, false,
              {{0, 0, 1}, {0, 4, 1}, {0, 8, 1}, {1, 12, 4}, {0, 15, 1}},
              {{0, 0, 1}, {0, 3, 1}, {0, 6, 1}, {1, 9, 3}, {0, 11, 1}}},
    MeterCase{"NothingRescaledNotesPastTheEndDeleted", 4, 4, 3, 4, false, false,
              {{0, 2, 1}, {1, 10, 4}, {0, 12, 1}, {2, 13, 2}, {0, 15, 1}},
              {{0, 2, 1}, {1, 10, 2}}},
    MeterCase{"BothRescaledLonger", 4, 4, 8, 4, true, true, {{0, 3, 1}}, {{0, 6, 2}}},
    MeterCase{"DurationsRescaledToZeroBecomeOne", 4, 4, 1, 4, true, true,
              {{0, 0, 1}, {0, 8, 1}, {1, 12, 4}}, {{0, 0, 1}, {0, 2, 1}, {1, 3, 1}}},
    // Line 5 at 1 and line 3 at 2 both land on 0: the list stays ordered by
    // start, then line.
    MeterCase{"StartsThatMeetKeepTheOrder", 4, 4, 1, 4, true, false,
              {{5, 1, 1}, {3, 2, 1}, {3, 9, 2}}, {{3, 0, 1}, {5, 0, 1}, {3, 2, 2}}},
    MeterCase{"SameMeterChangesNothing", 4, 4, 4, 4, true, true, {{0, 3, 5}}, {{0, 3, 5}}}),
    [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.what); });

// meter_allowed takes beats, divisions and the 24 PPQN flag. 33 x 1 is only 33 divisions but is
// still refused, so beats above 32 fail on their own, and 0 beats fail too.
TEST(MeterRulesTest, BeatsTimesDivisionsAndThePpqnRule) {
    EXPECT_TRUE(meter_allowed(4, 16, false));
    EXPECT_FALSE(meter_allowed(5, 16, false));  // 80 > 64
    EXPECT_TRUE(meter_allowed(2, 32, false));
    EXPECT_FALSE(meter_allowed(2, 32, true));   // more than 24 at 24 PPQN
    EXPECT_TRUE(meter_allowed(2, 24, true));
    EXPECT_FALSE(meter_allowed(0, 4, false));
    EXPECT_FALSE(meter_allowed(33, 1, false));
}

// Centres of the dialogs' buttons.
std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
// Builds one script line. The y coordinates are logical and grow upward, which is why `differing`
// flips them.
std::string click(int x, int y) { return "click " + at(x, y) + "\n"; }
// Pattern buttons sit five to a row, 24 apart, with each row 15 lower. For example,
// pattern_button(7) clicks (177, 228).
std::string pattern_button(int i) { return click(129 + 24 * (i % 5), 243 - 15 * (i / 5)); }
// Value buttons sit eight to a row, 24 apart, with rows 13 lower. For example, beats_button(32)
// clicks (632, 205).
std::string beats_button(int v) { return click(464 + 24 * ((v - 1) % 8), 244 - 13 * ((v - 1) / 8)); }
std::string divisions_button(int v) { return click(464 + 24 * ((v - 1) % 8), 166 - 13 * ((v - 1) / 8)); }
const std::string kOk = click(405, 61);
const std::string kCancel = click(315, 61);
const std::string kDurations = click(306, 174);
// Inside of a "Design Metric Structure" division button, with its one-pixel edge skipped. (x, y)
// is the button's corner, 12 left of and 6 below the centres clicked in the last test.
gfx::Rect structure_division_rect(int v) {
    const int x = 264 + 24 * ((v - 1) % 8), y = 187 - 13 * ((v - 1) / 8);
    return gfx::Rect(x + 1, y + 1, x + 23, y + 12);
}
// The same inside rectangle for "Edit Pattern Metric Design". Its corner at (452, 160) matches
// divisions_button's centres at (464, 166).
gfx::Rect edit_division_rect(int v) {
    const int x = 452 + 24 * ((v - 1) % 8), y = 160 - 13 * ((v - 1) / 8);
    return gfx::Rect(x + 1, y + 1, x + 23, y + 12);
}

// Pixels that differ between rectangle a of one screenshot and the rectangle
// of the same size at b's corner in another (logical coordinates).
int differing(const platform::Picture& p, const gfx::Rect& a, const platform::Picture& q, const gfx::Rect& b) {
    // Both bounds are inclusive, so x+1..x+23 by y+1..y+12 covers 23 x 12 = 276 pixels.
    int n = 0;
    for (int dy = 0; dy <= a.y2 - a.y1; ++dy)
        for (int dx = 0; dx <= a.x2 - a.x1; ++dx) {
            // Logical y counts up from the bottom of the 348-pixel-high screen, while picture rows
            // count down, so 347 - y converts between them.
            const gfx::Rgb c = p.at(a.x1 + dx, 347 - (a.y1 + dy));
            const gfx::Rgb d = q.at(b.x1 + dx, 347 - (b.y1 + dy));
            // A pixel counts once however many of its channels differ.
            n += c.r != d.r || c.g != d.g || c.b != d.b;
        }
    return n;
}

class MetricDialogTest : public ui::test::ToolkitTest {
protected:
    // Each run starts with every button released, a fresh script and work_changed at 0, then
    // returns the dialog's redraw flags.
    int edit(const std::string& text) {
        let_go();
        script(text);
        ctx->settings.work_changed = 0;
        return metric_design_dialog(*tk);
    }
    int structure(const std::string& text) {
        let_go();
        script(text);
        ctx->settings.work_changed = 0;
        return metric_structure_dialog(*tk);
    }
    // Sets the meter directly without touching the notes, unlike change_meter.
    void meter(int p, int beats, int divisions) {
        ctx->patterns[p].beats_per_measure = static_cast<int16_t>(beats);
        ctx->patterns[p].divisions_per_beat = static_cast<int16_t>(divisions);
    }
    // Encodes each meter as beats * 100 + divisions (3 x 8 gives 308), so one vector comparison
    // covers every pattern.
    std::vector<int> meters() const {
        std::vector<int> out;
        for (const Pattern& p : ctx->patterns) out.push_back(p.beats_per_measure * 100 + p.divisions_per_beat);
        return out;
    }
};

TEST_F(MetricDialogTest, OkGivesEveryChangedPatternItsMeter) {
    // The dialog opens on pattern index 2, so the first beats click acts on it.
    ctx->settings.current_pattern = 2;
    ASSERT_TRUE(insert_note(*ctx, 2, 0, 12, 4, 1, false));
    ASSERT_TRUE(insert_note(*ctx, 7, 1, 3, 1, 1, false));
    ctx->settings.rescale_starts = 1;
    ctx->settings.rescale_durations = 0;
    // Pattern 3 (the current one) to 3 x 4, pattern 8 to 8 x 4.
    EXPECT_EQ(edit(beats_button(3) + pattern_button(7) + beats_button(8) + kOk), kRedrawNames | kRedrawGrid);
    EXPECT_EQ(ctx->patterns[2].measure_divisions(), 12);
    EXPECT_EQ(ctx->patterns[7].beats_per_measure, 8);
    EXPECT_EQ(note_at(*ctx, 2, 0).start, 9);
    EXPECT_EQ(note_at(*ctx, 2, 0).length, 3);
    EXPECT_EQ(note_at(*ctx, 7, 0).start, 6);
    EXPECT_EQ(note_at(*ctx, 7, 0).length, 1);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST_F(MetricDialogTest, OkAfterOnlyANameChangeKeepsMetersAndNotes) {
    // A 3 x 8 pattern with a note at 20 must come through an OK that changed only a name, with no
    // rescale at all.
    meter(0, 3, 8);
    ASSERT_TRUE(insert_note(*ctx, 0, 2, 20, 3, 1, false));
    const std::vector<int> before = meters();
    std::string erase_name;  // the entry starts with the old name
    // Nine is the length of a default name such as "Pattern 1".
    for (int i = 0; i < 9; ++i) erase_name += "key Backspace\n";
    // (177, 281) reaches the name entry of the selected pattern.
    EXPECT_EQ(edit(pattern_button(5) + click(177, 281) + erase_name + "type \"Groove\"\nkey Enter\n" + kOk), 48);
    EXPECT_STREQ(ctx->patterns[5].name.data(), "Groove");
    EXPECT_STREQ(ctx->patterns[0].name.data(), "Pattern 1");
    EXPECT_EQ(meters(), before);
    ASSERT_EQ(ctx->patterns[0].note_count, 1);
    EXPECT_EQ(note_at(*ctx, 0, 0).start, 20);
    EXPECT_EQ(note_at(*ctx, 0, 0).length, 3);
}

TEST_F(MetricDialogTest, CancelKeepsTheToggledOptionButNoMeterOrName) {
    ctx->settings.rescale_durations = 0;
    // kDurations flips rescale_durations from 0 to 1. The division change to pattern 0 and the
    // name typed for pattern 1 are both dropped by Cancel, but the option stays flipped.
    EXPECT_EQ(edit(kDurations + divisions_button(2) + pattern_button(1) + click(177, 281) +
                   "type \"X\"\nkey Enter\n" + kCancel), 0);
    EXPECT_EQ(ctx->settings.rescale_durations, 1);
    EXPECT_EQ(ctx->patterns[0].divisions_per_beat, 4);
    EXPECT_STREQ(ctx->patterns[1].name.data(), "Pattern 2");
    // Escape is Cancel, Enter is OK.
    EXPECT_EQ(edit(divisions_button(2) + "key Esc\n"), 0);
    EXPECT_EQ(ctx->patterns[0].divisions_per_beat, 4);
    EXPECT_EQ(edit(divisions_button(2) + "key Enter\n"), 48);
    EXPECT_EQ(ctx->patterns[0].divisions_per_beat, 2);
}

// With 16 divisions per beat, beats 5..32 break beats x divisions <= 64.
TEST_F(MetricDialogTest, GreyedValuesCannotBeChosen) {
    meter(0, 2, 16);
    // 5 x 16 = 80 and 32 x 16 = 512 exceed 64, so neither click takes effect and OK keeps 2.
    EXPECT_EQ(edit(beats_button(5) + beats_button(32) + kOk), 48);
    EXPECT_EQ(ctx->patterns[0].beats_per_measure, 2);
    // 4 x 16 = 64 is the largest allowed.
    EXPECT_EQ(edit(beats_button(4) + kOk), 48);
    EXPECT_EQ(ctx->patterns[0].beats_per_measure, 4);
    // At 24 PPQN the divisions stop at 24 in this dialog.
    ctx->settings.timebase_index = 0;
    meter(0, 2, 4);
    // 2 x 25 = 50 fits the 64 limit, so only the 24 PPQN rule refuses 25.
    EXPECT_EQ(edit(divisions_button(25) + kOk), 48);
    EXPECT_EQ(ctx->patterns[0].divisions_per_beat, 4);
    EXPECT_EQ(edit(divisions_button(24) + kOk), 48);
    EXPECT_EQ(ctx->patterns[0].divisions_per_beat, 24);
}

// At 24 PPQN the divisions 25..32 are greyed in "Edit Pattern Metric Design"
// but not in "Design Metric Structure", which has no timebase rule.
TEST_F(MetricDialogTest, ThePpqnRuleGreysOnlyThePatternDialog) {
    ctx->settings.timebase_index = 0;
    meter(0, 2, 4);
    ctx->import.import_beats = 2;
    ctx->import.import_divisions = 4;
    const std::string structure_png = ::testing::TempDir() + "kadenzo-structure.png";
    const std::string edit_png = ::testing::TempDir() + "kadenzo-edit.png";
    // "wait 20" lets the dialog draw before "shot" saves it as a PNG, and Esc then closes it.
    structure("wait 20\nshot " + structure_png + "\nkey Esc\n");
    edit("wait 20\nshot " + edit_png + "\nkey Esc\n");
    platform::Picture plain, greyed;
    // read_png must return an empty string for the comparison to go on.
    ASSERT_EQ(platform::read_png(structure_png, plain), "");
    ASSERT_EQ(platform::read_png(edit_png, greyed), "");
    // The same label inside each button: "24" looks alike in both, "25" is
    // greyed in the pattern dialog only.
    EXPECT_EQ(differing(plain, structure_division_rect(24), greyed, edit_division_rect(24)), 0);
    // More than 10 differing pixels is required, so a few stray pixels cannot pass for greying.
    EXPECT_GT(differing(plain, structure_division_rect(25), greyed, edit_division_rect(25)), 10);
}

TEST_F(MetricDialogTest, DesignMetricStructureStoresTheImportMeterOnOk) {
    ctx->import.import_beats = 4;
    ctx->import.import_divisions = 4;
    // 2 x 32 is allowed here; 3 x 32 is not.
    const std::string beats2 = click(276 + 24, 271);
    // Division 32 is the eighth button of the fourth row: x 276 + 168 = 444, y 193 - 39 = 154.
    const std::string div32 = click(276 + 24 * 7, 193 - 13 * 3);
    // 3 x 32 = 96 exceeds 64, so this click is ignored and 2 x 32 is stored.
    const std::string beats3 = click(276 + 48, 271);
    // (405, 119) is OK and returns 1.
    EXPECT_EQ(structure(beats2 + div32 + beats3 + click(405, 119)), 1);
    EXPECT_EQ(ctx->import.import_beats, 2);
    EXPECT_EQ(ctx->import.import_divisions, 32);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    // Beats 1 followed by Cancel at (315, 119) returns 0, keeps 2, and leaves work_changed at 0.
    EXPECT_EQ(structure(click(276, 271) + click(315, 119)), 0);
    EXPECT_EQ(ctx->import.import_beats, 2);
    EXPECT_EQ(ctx->settings.work_changed, 0);
    // Enter stores beats 1, giving 1 x 32.
    EXPECT_EQ(structure(click(276, 271) + "key Enter\n"), 1);
    EXPECT_EQ(ctx->import.import_beats, 1);
}

}  // namespace
}  // namespace kadenzo::pattern
