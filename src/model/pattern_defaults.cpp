// Pattern defaults and resets, and the colour tables of both kinds of display.
#include "model/pattern_defaults.h"

#include <cstdio>

#include "model/context.h"
#include "model/division_ticks.h"

namespace kadenzo {

namespace {

// Numbers here are at most 50, so the names always fit.
template <size_t N>
void set_numbered_name(std::array<char, N>& name, const char* format, int number) {
    // Every byte is cleared first, so the bytes after the text's terminator are zero rather than
    // left over from an earlier name.
    name.fill('\0');
    // The number goes through unsigned char and back to int for %d; for p = 0 this gives "Pattern
    // 1".
    std::snprintf(name.data(), N, format, static_cast<unsigned char>(number));
}

// Turns auto fill off (0 percent, fill loudness 4) and unmutes the line; init and both resets
// share it.
void clear_line_options(PatternLine& line) {
    line.fill_percent = 0;
    line.fill_loudness = 4;
    line.muted = 0;
}

}  // namespace

void default_program_set(Pattern& pattern) {
    // Channel c gets status 0xC0 | c, so channel 3 holds 0xC3, with port 1 and program 255.
    for (int c = 0; c < kProgramSetSize; ++c)
        pattern.program_set[c] = ProgramSetEntry{1, static_cast<uint8_t>(0xC0 | c), 255};
}

// The note list is set empty directly rather than through the store, so this suits only a pattern
// that owns no records.
void init_pattern(Pattern& pattern, int p) {
    set_numbered_name(pattern.name, "Pattern %d", p + 1);
    pattern.beats_per_measure = 4;
    pattern.divisions_per_beat = 4;
    pattern.key_transpose = 0;
    pattern.loudness_offset = 0;
    pattern.solo_line = -1;
    pattern.swing_index = 0;
    pattern.tempo_scale = 1.0f;
    pattern.division_ticks.fill(0);
    for (int i = 0; i < kLineCount; ++i) {
        PatternLine& line = pattern.lines[i];
        set_numbered_name(line.name, "Line %d", i + 1);
        line.channel = 0;
        line.key = static_cast<int8_t>(72 - i);
        line.reserved_64 = 64;
        clear_line_options(line);
        line.port_mask = 1;
    }
    default_program_set(pattern);
    pattern.note_count = 0;
    pattern.notes = kNoNote;
}

void reset_pattern(Context& ctx, int p, bool with_settings) {
    Pattern& pattern = ctx.patterns[p];
    // The records go back to the store before anything else, which leaves note_count 0.
    release_pattern_notes(ctx, p);
    if (with_settings) {
        pattern.key_transpose = 0;
        pattern.loudness_offset = 0;
        pattern.swing_index = 0;
        pattern.tempo_scale = 1.0f;
        pattern.solo_line = -1;
        default_program_set(pattern);
    }
    for (PatternLine& line : pattern.lines) clear_line_options(line);
    // Division lengths are recomputed only in the settings reset, after the fields above were set
    // back.
    if (with_settings) recompute_division_ticks(ctx.settings, pattern);
    ctx.settings.work_changed = 1;
}

void reset_all_patterns(Context& ctx) {
    for (int p = 0; p < kPatternCount; ++p) {
        // The settings reset keeps names, carried bytes and ports, so the loop below restores
        // them.
        reset_pattern(ctx, p, true);
        Pattern& pattern = ctx.patterns[p];
        set_numbered_name(pattern.name, "Pattern %d", p + 1);
        for (PatternLine& line : pattern.lines) {
            line.reserved_64 = 64;
            clear_line_options(line);
            line.port_mask = 1;
        }
    }
}

void set_default_colors(Settings& s) {
    if (s.display_type == 1) {
        // Two colours: loudness and pattern type are told apart by fill pattern.
        // "All bits set" lets the graphics kit take the device's highest colour.
        s.color_foreground = 0;
        s.color_background = -1;
        s.color_unused = -1;
        s.loudness_pattern = {1, 2, 3, 4, 5, 6, 7, 13, 8, 0};
        s.loudness_color.fill(s.color_foreground);
        s.type_color = {0, 0, 0, 0};
        s.type_pattern = {1, 2, 5, 0};
        return;
    }
    s.color_foreground = 0;
    s.color_background = 15;
    s.color_unused = 7;
    s.loudness_pattern.fill(1);
    // Each of the ten loudness levels gets its own colour, and each of the four types below gets
    // one too.
    s.loudness_color = {0, 12, 13, 5, 9, 11, 3, 10, 14, 15};
    s.type_color = {0, 5, 12, 14};
    s.type_pattern = {1, 1, 1, 1};
}

}  // namespace kadenzo
