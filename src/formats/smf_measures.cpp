// Comparing imported measures by what they play, and the score of measures
// that share their patterns.
#include "formats/smf_measures.h"

#include <algorithm>
#include <array>

namespace kadenzo {

namespace {

// What a measure plays, independent of its line order and note order.
struct Played {
    int beats = 0;
    int divisions = 0;
    float tempo_scale = 0.0f;
    std::vector<std::array<int, 5>> notes;  // channel, key, start, length, loudness, sorted

    bool operator==(const Played&) const = default;
};

Played played(const ImportedMeasure& m) {
    const Pattern& p = m.pattern;
    Played out{p.beats_per_measure, p.divisions_per_beat, p.tempo_scale, {}};
    out.notes.reserve(m.notes.size());
    for (const ImportedNote& n : m.notes) {
        const PatternLine& line = p.lines[static_cast<size_t>(n.line)];
        out.notes.push_back({line.channel, line.key, n.start, n.length, n.loudness});
    }
    std::sort(out.notes.begin(), out.notes.end());
    return out;
}

}  // namespace

bool same_measure(const ImportedMeasure& a, const ImportedMeasure& b) { return played(a) == played(b); }

MeasureSharing share_measures(std::span<const ImportedMeasure> measures, int max_patterns) {
    MeasureSharing out;
    std::vector<Played> kinds;
    for (size_t m = 0; m < measures.size(); ++m) {
        Played p = played(measures[m]);
        const auto found = std::find(kinds.begin(), kinds.end(), p);
        if (found != kinds.end()) {
            out.score.push_back(static_cast<int16_t>(found - kinds.begin()));
            continue;
        }
        if (static_cast<int>(kinds.size()) >= max_patterns) break;
        out.score.push_back(static_cast<int16_t>(kinds.size()));
        out.sources.push_back(static_cast<int>(m));
        kinds.push_back(std::move(p));
    }
    return out;
}

MeasureSharing one_pattern_per_measure(int measure_count) {
    MeasureSharing out;
    for (int m = 0; m < measure_count; ++m) {
        out.sources.push_back(m);
        out.score.push_back(static_cast<int16_t>(m));
    }
    return out;
}

}  // namespace kadenzo
