// The document records: patterns with their lines and notes, the score and the
// program-wide settings, with their fixed limits. Field names and widths are the
// ones the document file stores; nothing here grows at run time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/clock_source.h"
#include "model/page_id.h"

namespace kadenzo {

inline constexpr int kPatternCount = 50;
inline constexpr int kLineCount = 20;
inline constexpr int kMaxBeats = 32;
inline constexpr int kMaxDivisionsPerBeat = 32;
inline constexpr int kMaxMeasureDivisions = 64;
inline constexpr int kNotePoolSize = 6400;
inline constexpr int kMeasureSlots = 2000;
// The score page shows this many measures at once; a score never has fewer.
inline constexpr int kVisibleMeasures = 28;
inline constexpr int kProgramSetSize = 16;
inline constexpr int kLoudnessSteps = 10;
inline constexpr int kSwingSteps = 11;
inline constexpr int kTimebaseCount = 12;
inline constexpr int kFileNameSize = 36;  // 35 characters and the NUL

// Notes are linked by their index in the note pool; kNoNote ends a chain.
using NoteRef = int16_t;
inline constexpr NoteRef kNoNote = -1;

struct Note {
    int8_t line = 0;     // 0..19
    int8_t start = 0;    // division within the measure
    int8_t length = 0;   // in divisions, at least 1
    uint8_t loudness = 0;  // loudness index 0..9, not a velocity
    NoteRef next = kNoNote;

    bool operator==(const Note&) const = default;
};

struct PatternLine {
    std::array<char, 12> name{};
    uint8_t channel = 0;       // MIDI channel 0..15
    int8_t key = 0;            // MIDI note number 0..127 (signed on output)
    uint8_t reserved_64 = 64;  // carried with the line, never interpreted
    uint8_t fill_percent = 0;  // auto-fill probability, 0 = none
    uint8_t fill_loudness = 4; // loudness index of auto-fill notes
    uint8_t muted = 0;
    uint16_t port_mask = 1;    // bit n = output port n + 1

    bool operator==(const PatternLine&) const = default;
};

struct ProgramSetEntry {
    uint16_t port_mask = 1;
    uint8_t status = 0xC0;   // 0xC0 OR channel
    uint8_t program = 255;   // 255 = send nothing

    bool operator==(const ProgramSetEntry&) const = default;
};

struct Pattern {
    std::array<char, 24> name{};
    int16_t beats_per_measure = 4;
    int16_t divisions_per_beat = 4;
    int16_t key_transpose = 0;
    int16_t loudness_offset = 0;
    int16_t solo_line = -1;
    int16_t swing_index = 0;
    float tempo_scale = 1.0f;
    // Clock ticks of each division of one beat; derived, never edited.
    std::array<int16_t, kMaxDivisionsPerBeat> division_ticks{};
    std::array<PatternLine, kLineCount> lines{};
    std::array<ProgramSetEntry, kProgramSetSize> program_set{};
    int16_t note_count = 0;
    NoteRef notes = kNoNote;  // head of the ordered note list

    int measure_divisions() const { return beats_per_measure * divisions_per_beat; }
    bool operator==(const Pattern&) const = default;
};

struct Score {
    std::vector<int16_t> pat;      // kMeasureSlots entries, -1 = empty measure
    std::vector<int16_t> tmp_pat;  // scratch copy for inserting and deleting
    int16_t measure_count = 32;
    int16_t first_measure = 0;     // score page view: first measure shown
    int16_t first_row = 0;         // score page view: first pattern shown
    int16_t number_interval = 4;   // measure number shown every this many
};

struct TimebaseRow {
    int16_t ppqn;
    int16_t lowest_tempo;
    int16_t highest_tempo;
};

inline constexpr std::array<TimebaseRow, kTimebaseCount> kTimebases{{
    {24, 48, 240}, {48, 24, 240}, {72, 16, 240}, {96, 12, 240},
    {120, 10, 240}, {144, 8, 240}, {168, 8, 240}, {192, 8, 240},
    {240, 8, 240}, {360, 8, 240}, {384, 8, 240}, {480, 8, 240},
}};

// PPQN of a timebase index; an index outside the table counts as its nearest end.
int timebase_ppqn(int timebase_index);

using FileName = std::array<char, kFileNameSize>;

struct Settings {
    int16_t current_pattern = 0;
    int16_t current_page = 0;
    int16_t work_changed = 0;
    int16_t tempo = 60;
    int16_t timebase_index = 4;  // 120 PPQN
    int16_t clock_source = 0;    // as stored: 0 internal, 1 MIDI; read and set through clock()
    int16_t loudness_index = 4;
    // Loudness index to MIDI velocity: 127 - 14 x index.
    std::array<int16_t, kLoudnessSteps> loudness_table{127, 113, 99, 85, 71, 57, 43, 29, 15, 1};
    // Swing index to swing percent: 50 + 2 x index.
    std::array<int16_t, kSwingSteps> swing_table{50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70};
    int16_t line_info_mode = 1;
    int16_t ball_mode = 2;
    // Drawing of notes by loudness and of score measures by pattern type;
    // their defaults depend on the display (set_default_colors).
    std::array<int16_t, kLoudnessSteps> loudness_pattern{};
    std::array<int16_t, kLoudnessSteps> loudness_color{};
    int16_t color_foreground = 0;
    int16_t color_background = 15;
    int16_t color_unused = 7;
    std::array<int16_t, 4> type_color{};
    std::array<int16_t, 4> type_pattern{};
    int16_t auto_fill_enabled = 1;
    int16_t display_type = 15;   // highest colour number; 1 = two-colour display
    int16_t graphics_device = 0; // 0 = detect
    int16_t mouse_type = 0;      // 0 = detect
    int16_t debug = 0;
    // Options of the pattern metric design dialog, kept in the document.
    int16_t rescale_starts = 1;
    int16_t rescale_durations = 0;
    int16_t smf_layout = 6;      // MIDI file layout last chosen, kept for the run
    // Set to 1 when a drive or directory cannot be read; the file selector
    // turns it into 2 and the file dialogs report and clear it.
    int16_t critical_error = 0;
    // One name buffer per file kind; file_name is the current document.
    FileName file_name{};
    FileName score_file_name{};
    FileName view_file_name{};
    FileName notepad_file_name{};
    FileName kit_file_name{};
    FileName midi_file_name{};
    // "Save Audio File...": its name, and the bars the pattern page renders
    // of the current pattern; kept for the run.
    FileName audio_file_name{};
    int16_t audio_bars = 4;

    // The document's clock: the MIDI clock where it stores 1, else the
    // internal clock. Only these two are stored; a followed tempo source
    // is the program's, not the document's, and stores the internal clock.
    ClockSource clock() const {
        return clock_source == static_cast<int16_t>(ClockSource::midi) ? ClockSource::midi : ClockSource::internal;
    }
    bool internal_clock() const { return clock() == ClockSource::internal; }
    void set_clock(ClockSource source) {
        clock_source = static_cast<int16_t>(source == ClockSource::midi ? ClockSource::midi : ClockSource::internal);
    }

    bool operator==(const Settings&) const = default;
};

}  // namespace kadenzo
