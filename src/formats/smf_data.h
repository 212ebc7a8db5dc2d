// A Standard MIDI File export as plain data: the eleven layouts of the save
// dialog, and everything of the document a writer reads (the patterns with
// their notes in list order, the measures to render, tempo and timebase).
// The writer renders this record and never looks at the running program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "formats/document_data.h"

namespace kadenzo {

inline constexpr int kSmfLayoutCount = 11;
inline constexpr int kSmfDefaultLayout = 6;
// Layouts below this one render every pattern once, in order; the others
// render the score.
inline constexpr int kSmfFirstScoreLayout = 6;

struct SmfLayout {
    const char* group;     // the dialog's group: "Save Patterns as..." or "Save Score as..."
    const char* label;     // the option's label in the dialog
    const char* name;      // the name on the command line (--layout)
    int format;            // the SMF format word
};

// The layout's row; a number outside 0..10 is a programming error.
const SmfLayout& smf_layout(int layout);
// The layout a command-line name stands for (case-insensitive), or -1.
int smf_layout_by_name(std::string_view name);

struct SmfSource {
    std::string title;  // the file's name as the user gave it, for the track names
    int16_t ppqn = 120;
    int16_t tempo = 60;
    bool auto_fill = true;
    std::array<int16_t, kLoudnessSteps> loudness_table{};
    std::vector<FilePattern> patterns;  // all 50, with their notes in list order
    std::vector<int16_t> measures;      // the pattern of each measure rendered, in order
};

}  // namespace kadenzo
