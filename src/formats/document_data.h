// A document file as plain data: every field of the header, the pattern blocks
// and the tail in file order, with the version-1 defaults already filled in by
// the reader. Files are read into this record and checked before anything of
// the document changes; saving fills it from the document and writes it out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/context.h"
#include "model/document.h"
#include "model/drum_kit.h"
#include "model/play_state.h"

namespace kadenzo {

inline constexpr uint16_t kDocumentVersion2 = 0xB204;
inline constexpr uint16_t kDocumentVersion1 = 0x4E85;
inline constexpr uint16_t kScoreVersion2 = 0xB202;
inline constexpr uint16_t kScoreVersion1 = 0x4E86;

// Sizes that the random access to a file's patterns walks by.
struct BlockLayout {
    int pattern_count;      // 50 / 25
    size_t header_size;     // 169 / 112
    size_t fixed_size;      // bytes of a block before its note count: 168 / 52
    size_t count_to_notes;  // from the note count to the first note: 402 / 342
    int division_words;     // division_ticks entries stored: 32 / 8
    size_t line_size;       // 20 / 17
};

inline constexpr BlockLayout kLayoutVersion2{50, 169, 168, 402, 32, 20};
inline constexpr BlockLayout kLayoutVersion1{25, 112, 52, 342, 8, 17};

// The layout of a document version word; nullptr for any other word.
const BlockLayout* document_layout(uint16_t version);

// The largest document a reader looks at: a version-2 file with every note of
// the store. Bytes behind the tail are never read.
inline constexpr size_t kMaxDocumentSize = 169 + 50 * 570 + 4 * kNotePoolSize + 6498;

struct FileNote {
    int8_t line = 0;
    int8_t start = 0;
    int8_t length = 1;
    uint8_t loudness = 0;
};

struct FilePattern {
    std::array<char, 24> name{};
    int16_t beats_per_measure = 4;
    int16_t divisions_per_beat = 4;
    int16_t key_transpose = 0;
    int16_t loudness_offset = 0;
    float tempo_scale = 1.0f;
    // Only the first division_words entries are in the file; a version-1
    // block leaves the others of the document as they are.
    std::array<int16_t, kMaxDivisionsPerBeat> division_ticks{};
    int division_words = 32;
    int16_t solo_line = -1;
    int16_t swing_index = 0;
    std::array<ProgramSetEntry, kProgramSetSize> program_set{};
    std::array<PatternLine, kLineCount> lines{};
    std::vector<FileNote> notes;  // in list order
};

struct DocumentHeader {
    int16_t current_pattern = 0;
    int16_t start_play_at = 0;
    int16_t line_info_mode = 1;
    int16_t ball_mode = 2;
    int16_t rescale_starts = 1;
    int16_t rescale_durations = 0;
    int16_t set_all_channel = 0;
    std::array<int16_t, kSwingSteps> swing_table{};
    int16_t play_range_mode = 0;
    int16_t follow_play = 1;
    int16_t section_start = 0;
    int16_t section_end = 27;
    int16_t range_start = 0;
    int16_t range_end = 27;
    int16_t loop_play = 0;
    int16_t auto_fill_enabled = 1;
    int16_t program_sets_enabled = 0;
    int16_t loudness_index = 4;
    std::array<int16_t, kLoudnessSteps> loudness_table{};
    std::array<int16_t, kLoudnessSteps> loudness_pattern{};
    std::array<int16_t, kLoudnessSteps> loudness_color{};
    int16_t timebase_index = 4;
    int16_t tempo = 60;
    int16_t thru_enabled = 0;
    int16_t clock_source = 0;
    uint16_t clock_ports = 0xFFFF;
    uint16_t thru_ports = 1;
    uint8_t input_ports = 1;
    int16_t send_start_stop = 0;
    int16_t receive_start_stop = 0;
    int16_t recording_enabled = 0;
    int16_t external_control_enabled = 0;
    std::array<int16_t, 5> control_type{};
    std::array<int16_t, 5> control_channel{};
    std::array<int16_t, 5> control_number{};
};

struct DocumentColors {
    int16_t color_foreground = 0;
    int16_t color_background = 15;
    int16_t color_unused = 7;
    std::array<int16_t, 4> type_color{};
    std::array<int16_t, 4> type_pattern{};
};

struct DocumentTail {
    int16_t first_row = 0;
    int16_t measure_count = 32;
    int16_t first_measure = 0;
    int16_t number_interval = 4;
    std::array<int16_t, kMeasureSlots> score{};  // entries equal to the pattern count already -1
    ImportSettings import;
    std::array<KitLine, kLineCount> kit{};
    MetronomeSettings metronome;
    NotepadText notepad{};
    int16_t stored_display_type = 0;  // version 2 only
    // False for a version-1 file and for a file saved on another display
    // type: the running display's default colours are used instead.
    bool has_colors = false;
    DocumentColors colors;
};

struct DocumentFile {
    uint16_t version = kDocumentVersion2;
    DocumentHeader header;
    std::vector<FilePattern> patterns;  // 25 or 50
    DocumentTail tail;
};

// The score file (".scr"): the same score fields on their own.
struct ScoreFile {
    uint16_t version = kScoreVersion2;
    int16_t measure_count = 32;
    int16_t first_measure = 0;
    int16_t number_interval = 4;
    std::array<int16_t, kMeasureSlots> score{};
};

inline constexpr size_t kScoreFileSize = 4008;

}  // namespace kadenzo
