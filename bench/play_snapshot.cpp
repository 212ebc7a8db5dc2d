// What the page loop's poll costs while playing on a full document (50
// patterns holding the note store's 6400 notes), and what an edit costs
// until the producer reads it: the document copied and compared with the
// latest snapshot when nothing changed (every poll), and the same after an
// edit, when the copy is published. Medians of 201 runs.
// Usage: bench_play_snapshot
#include <cstdio>
#include <functional>

#include "model/context.h"
#include "model/note_store.h"
#include "full_document.h"
#include "median_time.h"
#include "engine/play_snapshot.h"
#include "engine/playback.h"

namespace {

constexpr int kRuns = 201;

double median_us(const std::function<void()>& work) { return kadenzo::bench::median_time<std::micro>(kRuns, work); }

}  // namespace

int main() {
    using namespace kadenzo;
    Context ctx;
    bench::fill_document(ctx);
    Playback pb(ctx);
    std::printf("notes in the document: %d of %d, snapshot %zu bytes\n", kNotePoolSize - ctx.store.free_count,
                kNotePoolSize, sizeof(PlaySnapshot) + ctx.store.pool.size() * sizeof(Note) + ctx.score.pat.size() * 2);
    publish_document(pb);
    const double unchanged = median_us([&] { publish_document(pb); });
    bool flip = false;
    const double changed = median_us([&] {
        ctx.patterns[7].lines[3].key = static_cast<int8_t>(flip ? 40 : 41);
        flip = !flip;
        publish_document(pb);
    });
    std::printf("poll, nothing changed (copy and compare): %.1f us\n", unchanged);
    std::printf("poll after an edit (copy, compare, publish): %.1f us\n", changed);
    return 0;
}
