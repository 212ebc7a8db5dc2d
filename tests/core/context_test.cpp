// The context as start-up leaves it, the pattern resets, the default colours
// and the program's random generator.
#include "model/context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "model/division_ticks.h"
#include "model/note_store.h"
#include "model/pattern_defaults.h"
#include "core_test_util.h"

namespace kadenzo {
namespace {

// Every one of the kPatternCount patterns is checked, so a default that differs in any single
// pattern fails; names count from 1 while the index p counts from 0.
TEST(ContextDefaults, PatternsAndLines) {
    auto ctx = test::make_context();
    for (int p = 0; p < kPatternCount; ++p) {
        const Pattern& pattern = ctx->patterns[p];
        EXPECT_STREQ(pattern.name.data(), ("Pattern " + std::to_string(p + 1)).c_str());
        EXPECT_EQ(pattern.measure_divisions(), 16);
        EXPECT_EQ(pattern.solo_line, -1);
        EXPECT_EQ(pattern.tempo_scale, 1.0f);
        EXPECT_EQ(pattern.note_count, 0);
        EXPECT_EQ(pattern.notes, kNoNote);
        // Only the first four entries are checked: at the default 120 PPQN with four divisions a
        // beat, each division is 120 / 4 = 30 ticks, as DivisionTicksFromSettings also expects.
        for (int d = 0; d < 4; ++d) EXPECT_EQ(pattern.division_ticks[d], 30);
        for (int c = 0; c < kProgramSetSize; ++c) {
            EXPECT_EQ(pattern.program_set[c].port_mask, 1);
            // Slot c starts with status 0xC0 + c and program 255, so slot 4 holds 0xC4 and 255;
            // PatternReset expects that 255 back after a reset with settings.
            EXPECT_EQ(pattern.program_set[c].status, 0xC0 + c);
            EXPECT_EQ(pattern.program_set[c].program, 255);
        }
        for (int i = 0; i < kLineCount; ++i) {
            const PatternLine& line = pattern.lines[i];
            EXPECT_STREQ(line.name.data(), ("Line " + std::to_string(i + 1)).c_str());
            EXPECT_EQ(line.key, 72 - i);
            EXPECT_EQ(line.channel, 0);
            EXPECT_EQ(line.reserved_64, 64);
            EXPECT_EQ(line.fill_loudness, 4);
            EXPECT_EQ(line.port_mask, 1);
        }
    }
}

TEST(ContextDefaults, ScoreSettingsAndOtherRecords) {
    auto ctx = test::make_context();
    // Both measure tables must have exactly kMeasureSlots entries, and every entry of pat must
    // start at -1; the ASSERT stops at the first wrong entry.
    EXPECT_EQ(ctx->score.pat.size(), size_t(kMeasureSlots));
    EXPECT_EQ(ctx->score.tmp_pat.size(), size_t(kMeasureSlots));
    for (int16_t entry : ctx->score.pat) ASSERT_EQ(entry, -1);
    EXPECT_EQ(ctx->score.measure_count, 32);
    EXPECT_EQ(ctx->score.number_interval, 4);

    const Settings& s = ctx->settings;
    EXPECT_EQ(s.tempo, 60);
    // The timebase is stored as an index and read through timebase_ppqn, so the test checks the
    // PPQN it yields rather than the raw index.
    EXPECT_EQ(timebase_ppqn(s.timebase_index), 120);
    EXPECT_EQ(s.loudness_index, 4);
    // Loudness steps fall by 14 from 127: step 4 is 127 - 56 = 71, the velocity NoteOutput expects
    // for a plain note at loudness 4.
    for (int i = 0; i < kLoudnessSteps; ++i) EXPECT_EQ(s.loudness_table[i], 127 - 14 * i);
    // Swing steps rise by 2 from 50, so index 10 is 50 + 20 = 70 %, which
    // DivisionTicksFromSettings relies on when it sets swing_index to 10.
    for (int i = 0; i < kSwingSteps; ++i) EXPECT_EQ(s.swing_table[i], 50 + 2 * i);
    EXPECT_EQ(s.line_info_mode, 1);
    EXPECT_EQ(s.ball_mode, 2);
    EXPECT_EQ(s.auto_fill_enabled, 1);
    EXPECT_EQ(s.work_changed, 0);
    EXPECT_EQ(s.file_name[0], '\0');

    EXPECT_EQ(ctx->play.off_due[19], -1);
    EXPECT_EQ(ctx->play.range_end, 31);
    EXPECT_EQ(ctx->play.queued_pattern, -1);
    EXPECT_EQ(ctx->play.metronome_off_division, 0xFF);
    EXPECT_EQ(ctx->play_settings.section_end, 31);
    EXPECT_EQ(ctx->play_settings.follow_play, 1);
    EXPECT_EQ(ctx->metronome.metronome_key, 60);
    EXPECT_EQ(ctx->metronome.metronome_velocity, 64);
    EXPECT_STREQ(ctx->kit.lines[19].name.data(), "Line 20");
    EXPECT_EQ(ctx->kit.lines[19].key, 53);
    EXPECT_EQ(ctx->import.import_meter_choice, 2);
    EXPECT_EQ(ctx->import.import_kit_choice, 2);
    EXPECT_EQ(ctx->mctrl.control_number, (std::array<int16_t, 5>{37, 48, 38, 36, 1}));
    EXPECT_EQ(ctx->mctrl.control_type[4], 2);
    EXPECT_EQ(ctx->mctrl.clock_ports, 0xFFFF);
    // Buffer and table sizes are compared with their constants, so a container resized without its
    // constant fails here.
    EXPECT_EQ(ctx->rt.raw_data.size(), size_t(kRawRingSize));
    EXPECT_EQ(ctx->rt.al.size(), size_t(kReadBufferSize));
    EXPECT_EQ(ctx->mctrl.xevent_que.size(), size_t(kEventQueueSize));
    EXPECT_EQ(ctx->drv.header.size(), size_t(kDriverSlots));
    EXPECT_EQ(ctx->drv.active_driver, -1);
    EXPECT_EQ(ctx->vname.size(), size_t(kPatternCount));
    // Every notepad line must start empty; UndoRunTest reads the first notepad line of saved work.
    for (const auto& line : ctx->notepad) EXPECT_EQ(line[0], '\0');
}

// Walking free_list through next links must visit each pool record exactly once: a repeat fails
// the insert into seen, and a missing record leaves seen smaller than kNotePoolSize.
TEST(ContextDefaults, NoteStoreChainsEveryRecordOnce) {
    auto ctx = test::make_context();
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize);
    std::set<NoteRef> seen;
    for (NoteRef r = ctx->store.free_list; r != kNoNote; r = ctx->store.pool[r].next)
        ASSERT_TRUE(seen.insert(r).second);
    EXPECT_EQ(seen.size(), size_t(kNotePoolSize));
}

// Context is built directly, not through make_context, so the step_progress hook is in place
// before the constructor runs and every step taken during construction is counted.
TEST(ContextDefaults, ProgressAdvancesWhileTheContextIsBuilt) {
    int steps = 0;
    Hooks hooks = test::observable_hooks();
    hooks.step_progress = [&steps](Context&) { ++steps; };
    Context ctx(hooks);
    EXPECT_EQ(steps, 39);  // the other 3 of the 42 follow the document load
}

// make_context passes its argument as the display type: 15 is the colour case and 1 the two-colour
// case.
TEST(DefaultColors, ColourAndTwoColourDisplays) {
    auto colour = test::make_context(15);
    const Settings& c = colour->settings;
    EXPECT_EQ(c.loudness_color, (std::array<int16_t, 10>{0, 12, 13, 5, 9, 11, 3, 10, 14, 15}));
    EXPECT_EQ(c.loudness_pattern, (std::array<int16_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(c.type_color, (std::array<int16_t, 4>{0, 5, 12, 14}));
    EXPECT_EQ(c.type_pattern, (std::array<int16_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(std::make_tuple(c.color_foreground, c.color_background, c.color_unused),
              std::make_tuple(0, 15, 7));

    auto mono = test::make_context(1);
    const Settings& m = mono->settings;
    // On the two-colour display the loudness steps differ only by fill pattern, every colour being
    // 0, and both background and unused colour are -1.
    EXPECT_EQ(m.loudness_pattern, (std::array<int16_t, 10>{1, 2, 3, 4, 5, 6, 7, 13, 8, 0}));
    EXPECT_EQ(m.loudness_color, (std::array<int16_t, 10>{}));  // the foreground colour, 0
    EXPECT_EQ(m.type_color, (std::array<int16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(m.type_pattern, (std::array<int16_t, 4>{1, 2, 5, 0}));
    EXPECT_EQ(std::make_tuple(m.color_foreground, m.color_background, m.color_unused),
              std::make_tuple(0, -1, -1));
}

// A pattern with notes, settings and line options all changed from their defaults.
void dirty_pattern(Context& ctx, int p) {
    Pattern& pattern = ctx.patterns[p];
    std::strcpy(pattern.name.data(), "Groove");
    pattern.beats_per_measure = 3;
    pattern.key_transpose = 5;
    pattern.loudness_offset = -3;
    pattern.swing_index = 5;
    pattern.tempo_scale = 2.0f;
    pattern.solo_line = 2;
    pattern.program_set[4] = {2, 0xC4, 10};
    // The division ticks are recomputed after the swing index and tempo scale change, so the reset
    // tests start from a non-default tick table.
    recompute_division_ticks(ctx.settings, pattern);
    for (PatternLine& line : pattern.lines) {
        std::strcpy(line.name.data(), "Kick");
        line.channel = 9;
        line.reserved_64 = 7;
        line.fill_percent = 50;
        line.fill_loudness = 1;
        line.muted = 1;
        line.port_mask = 4;
    }
    // Five notes, note i on line i starting at division i, each one division long; every insert
    // must succeed or the test stops.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(insert_note(ctx, p, i, i, 1, 3, false));
    // work_changed is cleared after the edits so the tests below can see that the reset itself
    // sets it to 1.
    ctx.settings.work_changed = 0;
}

TEST(PatternReset, WithoutSettingsKeepsTheScalings) {
    auto ctx = test::make_context();
    dirty_pattern(*ctx, 3);
    // The ticks are captured before the reset so the test can show a reset without settings leaves
    // them as they were.
    const auto ticks = ctx->patterns[3].division_ticks;
    reset_pattern(*ctx, 3, false);
    const Pattern& pattern = ctx->patterns[3];
    EXPECT_EQ(pattern.note_count, 0);
    // free_count back at kNotePoolSize shows the five notes went back to the free chain, not just
    // out of the pattern's list.
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize);
    EXPECT_EQ(pattern.key_transpose, 5);
    EXPECT_EQ(pattern.solo_line, 2);
    EXPECT_EQ(pattern.program_set[4].program, 10);
    EXPECT_EQ(pattern.division_ticks, ticks);
    // Line fill, fill loudness and mute return to their defaults even without settings, while the
    // line's port mask of 4 stays.
    EXPECT_EQ(pattern.lines[0].fill_percent, 0);
    EXPECT_EQ(pattern.lines[0].fill_loudness, 4);
    EXPECT_EQ(pattern.lines[0].muted, 0);
    EXPECT_EQ(pattern.lines[0].port_mask, 4);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST(PatternReset, WithSettingsClearsScalingsKeepsMeterNameAndKit) {
    auto ctx = test::make_context();
    dirty_pattern(*ctx, 3);
    reset_pattern(*ctx, 3, true);
    const Pattern& pattern = ctx->patterns[3];
    EXPECT_EQ(pattern.note_count, 0);
    EXPECT_EQ(pattern.key_transpose, 0);
    EXPECT_EQ(pattern.loudness_offset, 0);
    EXPECT_EQ(pattern.swing_index, 0);
    EXPECT_EQ(pattern.tempo_scale, 1.0f);
    EXPECT_EQ(pattern.solo_line, -1);
    EXPECT_EQ(pattern.program_set[4].program, 255);
    EXPECT_EQ(pattern.program_set[4].port_mask, 1);
    EXPECT_EQ(pattern.division_ticks[0], 30);  // recomputed: straight, scale 1
    // Meter, pattern name and the per-line kit fields (name, channel, reserved_64, port mask)
    // survive a reset with settings; of the line fields checked, only mute is cleared.
    EXPECT_EQ(pattern.beats_per_measure, 3);
    EXPECT_STREQ(pattern.name.data(), "Groove");
    EXPECT_STREQ(pattern.lines[7].name.data(), "Kick");
    EXPECT_EQ(pattern.lines[7].channel, 9);
    EXPECT_EQ(pattern.lines[7].reserved_64, 7);
    EXPECT_EQ(pattern.lines[7].port_mask, 4);
    EXPECT_EQ(pattern.lines[7].muted, 0);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

// Unlike reset_pattern, reset_all_patterns also restores pattern names, per-line reserved_64 and
// port mask, yet the meter, channel and line names still stay.
TEST(PatternReset, AllPatternsRestoresNamesPortsAndCarriedByte) {
    auto ctx = test::make_context();
    dirty_pattern(*ctx, 0);
    dirty_pattern(*ctx, 49);
    reset_all_patterns(*ctx);
    for (int p : {0, 49}) {
        const Pattern& pattern = ctx->patterns[p];
        EXPECT_STREQ(pattern.name.data(), ("Pattern " + std::to_string(p + 1)).c_str());
        EXPECT_EQ(pattern.note_count, 0);
        EXPECT_EQ(pattern.key_transpose, 0);
        EXPECT_EQ(pattern.beats_per_measure, 3);  // the meter stays
        EXPECT_EQ(pattern.lines[5].reserved_64, 64);
        EXPECT_EQ(pattern.lines[5].port_mask, 1);
        EXPECT_EQ(pattern.lines[5].fill_percent, 0);
        EXPECT_EQ(pattern.lines[5].channel, 9);   // the kit stays
        EXPECT_STREQ(pattern.lines[5].name.data(), "Kick");
    }
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize);
}

// After seed(1) each next() call must return the listed value in turn; any change to the
// generator's arithmetic breaks the sequence.
TEST(Lcg, ProducesTheKnownSequence) {
    auto ctx = test::make_context();
    ctx->lcg.seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(ctx->lcg.next(), value);
}

}  // namespace
}  // namespace kadenzo
