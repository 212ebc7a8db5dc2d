// Exporting a long score as a MIDI file: 2000 measures of patterns whose 20
// lines hold a note on every division (as many patterns as the note store
// holds), in every score layout and at 500, 1000 and 2000 measures, to show
// that the time grows with the notes. Prints the median of several runs, the
// file's size and the notes written a second. Usage: bench_smf_export
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "formats/smf_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

double median_ms(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Patterns 0.. of 4/4 in sixteenths, a note on every division of every
// line, as long as the store lasts. Returns the notes of one pattern.
int fill_patterns(kadenzo::Context& ctx, int& patterns) {
    using namespace kadenzo;
    const int per_pattern = kLineCount * ctx.patterns[0].measure_divisions();
    patterns = kNotePoolSize / per_pattern;
    for (int p = 0; p < patterns; ++p) {
        if (!allocate_pattern_notes(ctx, p, per_pattern)) return 0;
        int i = 0;
        for (int d = 0; d < ctx.patterns[p].measure_divisions(); ++d)
            for (int line = 0; line < kLineCount; ++line) {
                Note& n = note_at(ctx, p, i++);
                n.line = static_cast<int8_t>(line);
                n.start = static_cast<int8_t>(d);
                n.length = 1;
                n.loudness = static_cast<uint8_t>(line % kLoudnessSteps);
            }
    }
    return per_pattern;
}

}  // namespace

int main() {
    using namespace kadenzo;
    Hooks hooks;
    Context ctx(std::move(hooks));
    ctx.settings.auto_fill_enabled = 0;
    int patterns = 0;
    const int per_pattern = fill_patterns(ctx, patterns);
    if (per_pattern == 0) return 1;
    std::printf("%d patterns of %d notes; note offs and ons are two events a note\n", patterns, per_pattern);
    std::printf("%-30s %9s %10s %11s %14s\n", "layout", "measures", "ms", "bytes", "notes/s");
    for (const int measures : {500, 1000, 2000}) {
        for (int m = 0; m < kMeasureSlots; ++m) ctx.score.pat[m] = static_cast<int16_t>(m < measures ? m % patterns : -1);
        for (int layout = kSmfFirstScoreLayout; layout < kSmfLayoutCount; ++layout) {
            if (measures != 2000 && layout != kSmfFirstScoreLayout) continue;
            const SmfSource src = capture_smf_source(ctx, layout, "bench.mid");
            size_t size = 0;
            const double ms = median_ms([&] { size = render_smf(src, layout, ctx.lcg).size(); });
            const double notes = double(measures) * per_pattern;
            std::printf("%-30s %9d %10.1f %11zu %14.0f\n", smf_layout(layout).name, measures, ms, size,
                        notes / (ms / 1000.0));
        }
    }
    // The whole save, file included, as the dialog runs it.
    const double ms = median_ms([&] { save_midi(ctx, kSmfFirstScoreLayout, "/tmp/kadenzo_bench_export.mid"); });
    std::printf("save_midi %s, 2000 measures, written to /tmp: %.1f ms\n", smf_layout(kSmfFirstScoreLayout).name, ms);
    std::remove("/tmp/kadenzo_bench_export.mid");
    return 0;
}
