// Document snapshots for the producer and their lock-free hand-over.
#include "engine/play_snapshot.h"

#include <algorithm>

#include "model/context.h"

namespace kadenzo {

void take_play_snapshot(const Context& ctx, PlaySnapshot& into) {
    into.settings = ctx.settings;
    into.play_settings = ctx.play_settings;
    into.metronome = ctx.metronome;
    into.patterns = ctx.patterns;
    into.pool = ctx.store.pool;
    into.score_pat = ctx.score.pat;
    into.measure_count = ctx.score.measure_count;
    into.first_measure = ctx.score.first_measure;
}

void SnapshotExchange::publish(std::unique_ptr<const PlaySnapshot> next) {
    latest_.store(next.get());
    owned_.push_back(std::move(next));
    reclaim();
}

void SnapshotExchange::reclaim() {
    // Read after the latest was stored: a producer that announced an older
    // one before that store is seen here, one announcing later finds the
    // latest changed and takes the new one.
    const PlaySnapshot* latest = latest_.load();
    const PlaySnapshot* read = in_use_.load();
    std::erase_if(owned_, [&](const std::unique_ptr<const PlaySnapshot>& s) {
        return s.get() != latest && s.get() != read;
    });
}

const PlaySnapshot* SnapshotExchange::acquire() {
    const PlaySnapshot* s = latest_.load();
    while (true) {
        in_use_.store(s);
        const PlaySnapshot* again = latest_.load();
        if (again == s) return s;
        s = again;
    }
}

}  // namespace kadenzo
