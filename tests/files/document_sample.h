// A document with every stored field away from its default, and a field by
// field comparison of two documents, shared by the file tests.
#pragma once

#include <gtest/gtest.h>

#include <tuple>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "files_test_util.h"

namespace kadenzo::test {

// Play range start and end live in ctx.play, not in play_settings, yet they are still part of the
// stored document.
inline void fill_settings(Context& ctx) {
    Settings& s = ctx.settings;
    s.current_pattern = 7;
    s.tempo = 133;
    s.timebase_index = 6;
    s.clock_source = 1;
    s.loudness_index = 3;
    // This fills ten words (loudness table), which the layout test expects at 58 through 77.
    s.loudness_table = {120, 110, 100, 90, 80, 70, 60, 50, 40, 30};
    // The eleven swing values are also what pattern swing indexes pick from when division ticks
    // are recomputed.
    s.swing_table = {50, 53, 56, 59, 62, 65, 68, 71, 74, 77, 80};
    s.line_info_mode = 3;
    s.ball_mode = 1;
    s.loudness_pattern = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.loudness_color = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
    s.color_foreground = 1;
    s.color_background = 14;
    s.color_unused = 8;
    s.type_color = {2, 3, 4, 5};
    s.type_pattern = {6, 7, 8, 9};
    s.auto_fill_enabled = 0;
    s.rescale_starts = 0;
    s.rescale_durations = 1;
    PlaySettings& ps = ctx.play_settings;
    ps.start_play_at = 2;
    ps.play_range_mode = 3;
    ps.section_start = 5;
    ps.section_end = 40;
    ps.loop_play = 1;
    ps.follow_play = 0;
    ps.program_sets_enabled = 1;
    ctx.play.range_start = 3;
    ctx.play.range_end = 60;
}

// The kit, import, metronome, notepad and score fields all land in the file's tail block.
inline void fill_interface_kit_and_text(Context& ctx) {
    MidiControl& m = ctx.mctrl;
    m.clock_ports = 0x00F0;
    m.thru_enabled = 1;
    m.thru_ports = 0x0006;
    m.input_ports = 0x04;
    m.send_start_stop = 1;
    m.receive_start_stop = 1;
    m.recording_enabled = 1;
    m.external_control_enabled = 1;
    m.control_type = {1, 2, 3, 0, 2};
    m.control_channel = {9, 8, 7, 6, 5};
    m.control_number = {128, 61, 62, 63, 7};  // keys count from 1: 128 is a key
    ctx.kit.set_all_channel = 9;
    for (int i = 0; i < kLineCount; ++i) {
        set_name(ctx.kit.lines[i].name, ("Kit " + std::to_string(i)).c_str());
        ctx.kit.lines[i].channel = static_cast<int16_t>(15 - i % 16);
        ctx.kit.lines[i].key = static_cast<int16_t>(35 + i);
    }
    // The initializer is positional: meter choice 1, beats 7, divisions 3, kit choice 1, then
    // sixteen channel-filter flags. Reordering ImportSettings shifts these values silently.
    ctx.import = ImportSettings{1, 7, 3, 1, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
    // The fields are on, ports, channel, key and velocity, matching the tail offsets checked by
    // the layout test.
    ctx.metronome = MetronomeSettings{1, 0x0003, 9, 37, 100};
    set_name(ctx.notepad[0], "First line of the notepad");
    set_name(ctx.notepad[24], "Last line");
    ctx.score.measure_count = 40;
    ctx.score.first_measure = 5;
    ctx.score.first_row = 9;
    ctx.score.number_interval = 8;
    // Measures 3, 10, 17 and so on get -1, shown as "-" in the dump. Every other measure m below
    // 40 gets pattern m.
    for (int m = 0; m < 40; ++m) ctx.score.pat[m] = static_cast<int16_t>(m % 7 == 3 ? -1 : m % 50);
}

// Pattern p gets its own values in every field and (p % 5) + 1 notes.
inline void fill_pattern(Context& ctx, int p) {
    Pattern& pat = ctx.patterns[p];
    set_name(pat.name, ("Groove " + std::to_string(p)).c_str());
    // For p = 3 this gives a 4 x 4 meter, transpose -22, loudness offset 22 and tempo scale 1.25.
    pat.beats_per_measure = static_cast<int16_t>(1 + p % 8);
    pat.divisions_per_beat = static_cast<int16_t>(1 + p % 8);
    pat.key_transpose = static_cast<int16_t>(p - 25);
    pat.loudness_offset = static_cast<int16_t>(25 - p);
    pat.tempo_scale = 0.5f + 0.25f * static_cast<float>(p);
    // p = 0 gives -1, which the dump shows as "solo none". p = 3 gives 2, shown one-based as 3.
    pat.solo_line = static_cast<int16_t>(p % 21 - 1);
    pat.swing_index = static_cast<int16_t>(p % 11);
    // Ticks depend on the beats, divisions and swing just set and on the settings' timebase and
    // swing table. fill_settings must therefore run before this, as fill_document orders it.
    recompute_division_ticks(ctx.settings, pat);
    for (int c = 0; c < kProgramSetSize; ++c) {
        // Each program-set entry gets one port bit. The program is 255 when (c + p) % 3 == 0,
        // otherwise (c * 7 + p) % 128.
        pat.program_set[c].port_mask = static_cast<uint16_t>(1 << ((c + p) % 16));
        pat.program_set[c].program = static_cast<uint8_t>((c + p) % 3 == 0 ? 255 : (c * 7 + p) % 128);
    }
    for (int i = 0; i < kLineCount; ++i) {
        PatternLine& l = pat.lines[i];
        set_name(l.name, ("L" + std::to_string(p) + "." + std::to_string(i)).c_str());
        l.channel = static_cast<uint8_t>((i + p) % 16);
        l.key = static_cast<int8_t>((i * 5 + p) % 128);
        l.reserved_64 = static_cast<uint8_t>(64 + i);
        l.fill_percent = static_cast<uint8_t>((i * 7) % 101);
        l.fill_loudness = static_cast<uint8_t>(i % 10);
        l.muted = static_cast<uint8_t>(i % 2);
        l.port_mask = static_cast<uint16_t>(0x8001 >> (i % 4));
    }
    // This bounds note starts to the measure. For p = 0 the measure holds one division, so every
    // start is 0.
    const int measure = pat.measure_divisions();
    // Note k goes on line (k * 3 + p) % 20 at start (k * 2) % measure, with length 1 and loudness
    // (k + p) % 10. A failed insert ends only this helper.
    for (int k = 0; k <= p % 5; ++k)
        ASSERT_TRUE(insert_note(ctx, p, (k * 3 + p) % 20, (k * 2) % measure, 1, (k + p) % 10, false));
}

inline void fill_document(Context& ctx) {
    fill_settings(ctx);
    fill_interface_kit_and_text(ctx);
    for (int p = 0; p < kPatternCount; ++p) fill_pattern(ctx, p);
}

// This bundles a line's stored fields so one EXPECT_EQ compares them all.
inline auto line_fields(const PatternLine& l) {
    return std::tuple(l.name, l.channel, l.key, l.reserved_64, l.fill_percent, l.fill_loudness,
                      l.muted, l.port_mask);
}

inline void expect_same_pattern(const Context& a, const Context& b, int p) {
    // Names the pattern in any failure reported below it.
    SCOPED_TRACE("pattern " + std::to_string(p));
    const Pattern& x = a.patterns[p];
    const Pattern& y = b.patterns[p];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(std::tuple(x.beats_per_measure, x.divisions_per_beat, x.key_transpose,
                         x.loudness_offset, x.solo_line, x.swing_index),
              std::tuple(y.beats_per_measure, y.divisions_per_beat, y.key_transpose,
                         y.loudness_offset, y.solo_line, y.swing_index));
    EXPECT_EQ(x.tempo_scale, y.tempo_scale);
    // Ticks are compared directly as well as through the inputs that produce them.
    EXPECT_EQ(x.division_ticks, y.division_ticks);
    for (int c = 0; c < kProgramSetSize; ++c)
        EXPECT_EQ(std::tuple(x.program_set[c].port_mask, x.program_set[c].status, x.program_set[c].program),
                  std::tuple(y.program_set[c].port_mask, y.program_set[c].status, y.program_set[c].program));
    for (int i = 0; i < kLineCount; ++i) EXPECT_EQ(line_fields(x.lines[i]), line_fields(y.lines[i]));
    // This compares the notes by content, not by their pool positions.
    EXPECT_EQ(notes_of(a, p), notes_of(b, p));
}

// Every stored field but the score view (first_row, first_measure), which a
// load resets.
inline void expect_same_document(const Context& a, const Context& b) {
    const Settings& s = a.settings;
    const Settings& t = b.settings;
    EXPECT_EQ(std::tuple(s.current_pattern, s.tempo, s.timebase_index, s.clock_source,
                         s.loudness_index, s.line_info_mode, s.ball_mode, s.auto_fill_enabled,
                         s.rescale_starts, s.rescale_durations),
              std::tuple(t.current_pattern, t.tempo, t.timebase_index, t.clock_source,
                         t.loudness_index, t.line_info_mode, t.ball_mode, t.auto_fill_enabled,
                         t.rescale_starts, t.rescale_durations));
    EXPECT_EQ(std::tuple(s.loudness_table, s.swing_table, s.loudness_pattern, s.loudness_color),
              std::tuple(t.loudness_table, t.swing_table, t.loudness_pattern, t.loudness_color));
    EXPECT_EQ(std::tuple(s.color_foreground, s.color_background, s.color_unused, s.type_color, s.type_pattern),
              std::tuple(t.color_foreground, t.color_background, t.color_unused, t.type_color, t.type_pattern));
    const PlaySettings& ps = a.play_settings;
    const PlaySettings& pt = b.play_settings;
    EXPECT_EQ(std::tuple(ps.start_play_at, ps.play_range_mode, ps.section_start, ps.section_end,
                         ps.loop_play, ps.follow_play, ps.program_sets_enabled, a.play.range_start,
                         a.play.range_end),
              std::tuple(pt.start_play_at, pt.play_range_mode, pt.section_start, pt.section_end,
                         pt.loop_play, pt.follow_play, pt.program_sets_enabled, b.play.range_start,
                         b.play.range_end));
    const MidiControl& m = a.mctrl;
    const MidiControl& n = b.mctrl;
    EXPECT_EQ(std::tuple(m.clock_ports, m.thru_enabled, m.thru_ports, m.input_ports, m.send_start_stop,
                         m.receive_start_stop, m.recording_enabled, m.external_control_enabled,
                         m.control_type, m.control_channel, m.control_number),
              std::tuple(n.clock_ports, n.thru_enabled, n.thru_ports, n.input_ports, n.send_start_stop,
                         n.receive_start_stop, n.recording_enabled, n.external_control_enabled,
                         n.control_type, n.control_channel, n.control_number));
    EXPECT_EQ(a.kit.set_all_channel, b.kit.set_all_channel);
    for (int i = 0; i < kLineCount; ++i)
        EXPECT_EQ(std::tuple(a.kit.lines[i].name, a.kit.lines[i].channel, a.kit.lines[i].key),
                  std::tuple(b.kit.lines[i].name, b.kit.lines[i].channel, b.kit.lines[i].key));
    const ImportSettings& i = a.import;
    const ImportSettings& j = b.import;
    EXPECT_EQ(std::tuple(i.import_meter_choice, i.import_beats, i.import_divisions, i.import_kit_choice, i.channel_filter),
              std::tuple(j.import_meter_choice, j.import_beats, j.import_divisions, j.import_kit_choice, j.channel_filter));
    const MetronomeSettings& x = a.metronome;
    const MetronomeSettings& y = b.metronome;
    EXPECT_EQ(std::tuple(x.metronome_on, x.metronome_ports, x.metronome_channel, x.metronome_key, x.metronome_velocity),
              std::tuple(y.metronome_on, y.metronome_ports, y.metronome_channel, y.metronome_key, y.metronome_velocity));
    EXPECT_EQ(a.notepad, b.notepad);
    EXPECT_EQ(std::tuple(a.score.pat, a.score.measure_count, a.score.number_interval),
              std::tuple(b.score.pat, b.score.measure_count, b.score.number_interval));
    for (int p = 0; p < kPatternCount; ++p) expect_same_pattern(a, b, p);
    // Equal free counts show that no notes were leaked or duplicated across the pool.
    EXPECT_EQ(a.store.free_count, b.store.free_count);
}

}  // namespace kadenzo::test
