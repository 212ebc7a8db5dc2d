// The layouts of a MIDI file export, and capturing what a layout renders of
// the document into plain data.
#include <algorithm>
#include <array>
#include <cctype>

#include "model/division_ticks.h"
#include "formats/document_convert.h"
#include "formats/smf_writer.h"

namespace kadenzo {

namespace {

constexpr const char* kPatternsGroup = "Save Patterns as...";
constexpr const char* kScoreGroup = "Save Score as...";

// The row index is the layout number: rows 0..5 render patterns and rows 6..10 the score, matching
// kSmfFirstScoreLayout; reordering rows changes what each dialog option and command-line name
// selects. The last field is the SMF format word.
constexpr std::array<SmfLayout, kSmfLayoutCount> kLayouts{{
    {kPatternsGroup, "Format 0", "patterns-format-0", 0},
    {kPatternsGroup, "Format 1 (1 Track)", "patterns-format-1-1-track", 1},
    {kPatternsGroup, "Format 1 (By Pattern)", "patterns-format-1-by-pattern", 1},
    {kPatternsGroup, "Format 1 (By Instrument)", "patterns-format-1-by-instrument", 1},
    {kPatternsGroup, "Format 1 (By Channel)", "patterns-format-1-by-channel", 1},
    {kPatternsGroup, "Format 2", "patterns-format-2", 2},
    {kScoreGroup, "Format 0", "score-format-0", 0},
    {kScoreGroup, "Format 1 (1 Track)", "score-format-1-1-track", 1},
    {kScoreGroup, "Format 1 (By Pattern)", "score-format-1-by-pattern", 1},
    {kScoreGroup, "Format 1 (By Instrument)", "score-format-1-by-instrument", 1},
    {kScoreGroup, "Format 1 (By Channel)", "score-format-1-by-channel", 1},
}};

bool same_name(std::string_view a, std::string_view b) {
    // The sizes are compared first so that std::equal never reads past b; characters go through
    // unsigned char because tolower on a negative char is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const SmfLayout& smf_layout(int layout) {
    // A number out of range falls back to row 6, the score in format 0.
    if (layout < 0 || layout >= kSmfLayoutCount) return kLayouts[kSmfDefaultLayout];
    return kLayouts[layout];
}

int smf_layout_by_name(std::string_view name) {
    // The first row whose name matches is returned.
    for (int i = 0; i < kSmfLayoutCount; ++i)
        if (same_name(name, kLayouts[i].name)) return i;
    return -1;
}

SmfSource capture_smf_source(const Context& ctx, int layout, const std::string& title) {
    const Settings& s = ctx.settings;
    SmfSource src;
    src.title = title;
    src.ppqn = static_cast<int16_t>(timebase_ppqn(s.timebase_index));
    src.tempo = s.tempo;
    src.auto_fill = s.auto_fill_enabled != 0;
    src.loudness_table = s.loudness_table;
    src.patterns.reserve(kPatternCount);
    for (const Pattern& pattern : ctx.patterns) src.patterns.push_back(capture_pattern(ctx, pattern));
    // Pattern layouts render measures 0..49, each pattern once in order.
    if (layout < kSmfFirstScoreLayout) {
        for (int p = 0; p < kPatternCount; ++p) src.measures.push_back(static_cast<int16_t>(p));
        return src;
    }
    // The score ends at its first empty measure; an entry that names no
    // pattern ends it the same way.
    for (int16_t p : ctx.score.pat) {
        // The loop breaks rather than skipping: for a score of 3, 7, -1, 2, only measures 3 and 7
        // are rendered.
        if (p < 0 || p >= kPatternCount) break;
        src.measures.push_back(p);
    }
    return src;
}

}  // namespace kadenzo
