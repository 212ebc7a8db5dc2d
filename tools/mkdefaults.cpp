// mkdefaults: writes "defaults.kdz", the document Kadenzo opens when none is
// named, into the given directory. Every pattern's lines are a General MIDI
// drum kit on channel 10; the first patterns are examples in common styles
// and the score strings them together, so the first space bar plays music.
// The file is written by the program's own save code.
//
//   mkdefaults DIRECTORY
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "formats/document_file.h"
#include "drum_kits.h"

namespace kadenzo {
namespace {

using tools::kDrumChannel;
// Line order of every pattern.
constexpr const tools::KitVoices& kKit = tools::kGeneralMidiKit;

enum Line : int { kKick = 0, kSnare, kClosedHat, kOpenHat, kLowTom, kMidTom, kHighTom, kCrash, kRide, kClap, kRim };

// One line of a pattern written as a row of divisions: '.' nothing, 'X'
// accent, 'x' normal, 'o' ghost note, '-' the note before lasts one more.
struct Row {
    int line;
    std::string_view hits;
};

struct Example {
    const char* name;  // at most 23 characters
    int beats;
    int divisions;
    float tempo_scale;
    int swing_index;   // swing = 50 + 2 x index percent
    std::vector<Row> rows;
    int fill_line = -1;  // a line with auto fill, and its chance in percent
    int fill_percent = 0;
};

int loudness_of(char c) {
    switch (c) {
    case 'X': return 1;   // velocity 113
    case 'x': return 3;   // 85
    case 'o': return 6;   // 43
    default: return -1;
    }
}

const std::vector<Example>& examples() {
    static const std::vector<Example> list = {
        {"Rock Beat", 4, 4, 1.0f, 0,
         {{kKick, "X.....x.X.x....."}, {kSnare, "....X.......X..."}, {kClosedHat, "X.x.x.x.X.x.x.x."}}},
        {"Rock Fill", 4, 4, 1.0f, 0,
         {{kKick, "X.....x.X......."}, {kSnare, "....X.........XX"}, {kClosedHat, "X.x.x.x........."},
          {kHighTom, "........xx......"}, {kMidTom, "..........xx...."}, {kLowTom, "............xX.."}}},
        {"Shuffle (swing)", 4, 2, 0.9f, 8,
         {{kKick, "X...x.x."}, {kSnare, "..X...X."}, {kRide, "XxxxXxxx"}}},
        {"Bossa Nova", 4, 4, 0.8f, 0,
         {{kKick, "X..oX..oX..oX..o"}, {kRim, "x..x..x...x..x.."}, {kClosedHat, "o.o.o.o.o.o.o.o."}}},
        {"Four on the Floor", 4, 4, 1.24f, 0,
         {{kKick, "X...X...X...X..."}, {kClap, "....X.......X..."}, {kClosedHat, "xo.oxo.oxo.oxo.o"},
          {kOpenHat, "..X-..X-..X-..X-"}}},
        {"Breakbeat (auto fill)", 4, 4, 0.95f, 0,
         {{kKick, "X.X.......X..x.."}, {kSnare, "....X..o.o..X..o"}, {kClosedHat, "x.x.x.x.x.x.x.x."}},
         kClosedHat, 35},
    };
    return list;
}

// Rock, shuffle, bossa, four on the floor and breakbeat, three measures
// each with the rock fill between them.
constexpr std::array<int, 20> kScore = {0, 0, 0, 1, 2, 2, 2, 1, 3, 3, 3, 1, 4, 4, 4, 1, 5, 5, 5, 1};

template <size_t N>
void set_text(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

void set_kit(Context& ctx) {
    for (Pattern& pattern : ctx.patterns) {
        for (int i = 0; i < kLineCount; ++i) {
            set_text(pattern.lines[i].name, kKit[i].name);
            pattern.lines[i].channel = kDrumChannel;
            pattern.lines[i].key = kKit[i].key;
        }
    }
    for (int i = 0; i < kLineCount; ++i) {
        set_text(ctx.kit.lines[i].name, kKit[i].name);
        ctx.kit.lines[i].channel = kDrumChannel;
        ctx.kit.lines[i].key = kKit[i].key;
    }
    ctx.kit.set_all_channel = kDrumChannel;
}

bool add_row(Context& ctx, int p, const Row& row) {
    const int n = static_cast<int>(row.hits.size());
    for (int d = 0; d < n; ++d) {
        const int loudness = loudness_of(row.hits[d]);
        if (loudness < 0) continue;
        int length = 1;
        while (d + length < n && row.hits[d + length] == '-') ++length;
        if (!insert_note(ctx, p, row.line, d, length, loudness, false)) return false;
    }
    return true;
}

bool add_example(Context& ctx, int p, const Example& e) {
    Pattern& pattern = ctx.patterns[p];
    set_text(pattern.name, e.name);
    pattern.beats_per_measure = static_cast<int16_t>(e.beats);
    pattern.divisions_per_beat = static_cast<int16_t>(e.divisions);
    pattern.tempo_scale = e.tempo_scale;
    pattern.swing_index = static_cast<int16_t>(e.swing_index);
    for (const Row& row : e.rows) {
        if (static_cast<int>(row.hits.size()) != e.beats * e.divisions) {
            std::fprintf(stderr, "mkdefaults: a row of \"%s\" does not fill its measure\n", e.name);
            return false;
        }
        if (!add_row(ctx, p, row)) return false;
    }
    if (e.fill_line >= 0) {
        pattern.lines[e.fill_line].fill_percent = static_cast<uint8_t>(e.fill_percent);
        pattern.lines[e.fill_line].fill_loudness = 6;
    }
    return true;
}

void set_notepad(Context& ctx) {
    constexpr std::array<std::string_view, 7> kText = {
        "Welcome to Kadenzo.",
        "",
        "Patterns 1 to 6 are examples: a rock beat and its fill, a shuffle (swing),",
        "a bossa nova, four on the floor and a breakbeat whose hats use auto fill.",
        "Every pattern's lines play the General MIDI drum kit on channel 10.",
        "Press the space bar on the pattern page to hear the current pattern;",
        "the score plays all of them in turn.",
    };
    for (std::size_t i = 0; i < kText.size(); ++i) set_text(ctx.notepad[i], kText[i]);
}

bool fill_document(Context& ctx) {
    set_kit(ctx);
    const auto& list = examples();
    for (std::size_t p = 0; p < list.size(); ++p)
        if (!add_example(ctx, static_cast<int>(p), list[p])) return false;
    for (std::size_t m = 0; m < kScore.size(); ++m) ctx.score.pat[m] = static_cast<int16_t>(kScore[m]);
    ctx.settings.tempo = 100;
    ctx.settings.current_pattern = 0;
    // The line column shows the drums by name, not as channel and key.
    ctx.settings.line_info_mode = 0;
    set_notepad(ctx);
    recompute_all_division_ticks(ctx);
    return true;
}

}  // namespace
}  // namespace kadenzo

int main(int argc, char** argv) {
    using namespace kadenzo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdefaults DIRECTORY\n");
        return 2;
    }
    // The name buffer holds a name, not a path: write from inside the directory.
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "mkdefaults: can't enter %s\n", argv[1]);
        return 1;
    }
    Context ctx;
    if (!fill_document(ctx)) return 1;
    std::memcpy(ctx.settings.file_name.data(), "defaults.kdz", sizeof "defaults.kdz");
    if (k_save_file(ctx) != 0) {
        std::fprintf(stderr, "mkdefaults: can't write %s/defaults.kdz\n", argv[1]);
        return 1;
    }
    return 0;
}
