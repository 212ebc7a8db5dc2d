// What the division producer reads of the document: a copy the page loop
// takes after its edits and publishes, so the thread that plays a division
// never reads what the page loop is changing and never waits for it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/play_state.h"

namespace kadenzo {

struct Context;

struct PlaySnapshot {
    Settings settings;
    PlaySettings play_settings;
    MetronomeSettings metronome;
    std::array<Pattern, kPatternCount> patterns{};
    std::vector<Note> pool;  // the note store's pool: each pattern's list by its head
    std::vector<int16_t> score_pat;
    int16_t measure_count = 0;
    int16_t first_measure = 0;  // the score view's first measure

    bool operator==(const PlaySnapshot&) const = default;
};

// Fills `into` with the document's present state (about 80 KB of copies).
void take_play_snapshot(const Context& ctx, PlaySnapshot& into);

// Hands snapshots from the page loop to the producer without a lock. The
// page loop owns every snapshot and frees one only when it is neither the
// latest nor the one the producer has announced it reads; the producer
// announces before it reads and checks that what it announced is still the
// latest, so a snapshot is never freed under it (a hazard pointer).
class SnapshotExchange {
public:
    SnapshotExchange() = default;
    SnapshotExchange(const SnapshotExchange&) = delete;
    SnapshotExchange& operator=(const SnapshotExchange&) = delete;

    // Page loop: `next` becomes the latest; the ones no longer read go.
    void publish(std::unique_ptr<const PlaySnapshot> next);
    // Page loop: the latest published, null before the first.
    const PlaySnapshot* latest() const { return latest_.load(); }
    // Page loop: frees every snapshot but the latest the producer no longer reads.
    void reclaim();

    // Producer: the latest snapshot, valid until its next acquire or release.
    // Allocates nothing and never waits.
    const PlaySnapshot* acquire();
    // Producer: reads no snapshot any more (the playback ended).
    void release() { in_use_.store(nullptr); }

private:
    std::atomic<const PlaySnapshot*> latest_{nullptr};
    std::atomic<const PlaySnapshot*> in_use_{nullptr};
    std::vector<std::unique_ptr<const PlaySnapshot>> owned_;  // the page loop's alone
};

}  // namespace kadenzo
