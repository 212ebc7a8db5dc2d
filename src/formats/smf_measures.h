// The measures of a MIDI file as the import cuts and quantises them, before
// they become patterns: each measure's meter and lines in a pattern record,
// its notes as plain data. Identical measures can then share one pattern,
// with the score playing the song's measures in order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/document.h"

namespace kadenzo {

struct ImportedNote {
    int16_t line = 0;
    int16_t start = 0;
    int16_t length = 1;
    int16_t loudness = 0;
    int32_t order = 0;  // when the import took it: notes go into the store in this order
};

struct ImportedMeasure {
    // Meter, tempo scale and lines; its note list is never used.
    Pattern pattern;
    std::vector<ImportedNote> notes;
};

// Two measures play alike: the same beats, divisions and tempo scale, and the
// same notes, each drum taken by its channel and key, at the same division
// with the same length and loudness. The line a drum landed on takes no part
// (the best-fit kit gives lines in the order the drums first sound, which a
// humanised file varies); a shared pattern shows its first measure's lines.
bool same_measure(const ImportedMeasure& a, const ImportedMeasure& b);

// The score of measures that share patterns: pattern k is taken from measure
// sources[k] (the first of its kind), measure m plays pattern score[m].
struct MeasureSharing {
    std::vector<int> sources;
    std::vector<int16_t> score;
};

// The measures in order, each on the pattern of the first identical one
// before it, or on a new pattern; it stops before the first measure that
// would need more than max_patterns patterns.
MeasureSharing share_measures(std::span<const ImportedMeasure> measures, int max_patterns);

// One pattern per measure, in order: the import without sharing.
MeasureSharing one_pattern_per_measure(int measure_count);

}  // namespace kadenzo
