// The arithmetic of following an outside tempo source (a Link session, the
// JACK transport): from the source's beat grid to the clock engine's count
// timeline, so that the clock counts at the source's tempo and a measure
// starts on the source's downbeats. Pure functions; the caller supplies time.
#pragma once

#include <cstdint>

#include "drivers/core/tempo_source.h"
#include "engine/clock_thread.h"

namespace kadenzo {

// Where the source's beat grid stands: `beat` at steady-clock time `at_ns`,
// going on at `tempo_bpm`.
struct BeatPoint {
    double tempo_bpm = 120.0;
    double beat = 0.0;
    int64_t at_ns = 0;
};

// The time of `beat` on the grid, and the beat at `ns`.
int64_t beat_time_ns(const BeatPoint& point, double beat);
double beat_at_ns(const BeatPoint& point, int64_t ns);

// The first downbeat (a whole multiple of quantum beats) at or after `beat`;
// a beat that lies within `grace` beats after a downbeat takes that downbeat,
// so a start seen a little late is not put off by a whole measure.
double next_downbeat(double beat, double quantum, double grace = 0.0);

// The count timeline on which clock count `anchor_count` falls on the grid's
// `anchor_beat` and every further `ppqn` counts on the next beat, at the
// grid's tempo. The period keeps thousandths of a BPM.
CountTimeline grid_timeline(const BeatPoint& point, double anchor_beat, uint64_t anchor_count, int ppqn);

// Whether `next` moves count `count` by more than `tolerance_ns` or counts at
// another pace than `now`: the running clock then takes it over.
bool timeline_differs(const CountTimeline& now, const CountTimeline& next, uint64_t count, int64_t tolerance_ns);

// The timeline a running clock takes to come onto `target` without a jump:
// count `count` keeps its time on `now`, and the counts after it go at the
// target's pace changed by the offset at `count` over `horizon_ns`, by at
// most `max_rate` (0.002 = 0.2 %), so a small phase error is worked off by a
// tempo change nobody hears instead of moving notes at once.
CountTimeline slewed_timeline(const CountTimeline& now, const CountTimeline& target, uint64_t count,
                              int64_t horizon_ns, double max_rate);

// The beat a follower stands on at `ns` when it counts by `timeline` with
// count `anchor_count` on `anchor_beat`; the source's beat at `ns` minus this
// is how far the follower is off (a source moved to another bar is far off).
double timeline_beat(const CountTimeline& timeline, double anchor_beat, uint64_t anchor_count, int ppqn,
                     int64_t ns);

// The transport as a beat grid: from bar, beat and tick when a timebase
// master gives them (the bar's start being beat (bar - 1) x beats per bar),
// else from the frame at `own_bpm` (frame 0 is beat 0).
BeatPoint transport_grid(const drivers::TransportPosition& position, double own_bpm);

}  // namespace kadenzo
