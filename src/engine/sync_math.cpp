// Beat grids of outside tempo sources mapped onto the clock's counts.
#include "engine/sync_math.h"

#include <algorithm>
#include <cmath>

namespace kadenzo {

namespace {

// Nanoseconds in a minute, so one beat lasts kMinuteNs / bpm ns: 5e8 ns at 120 BPM.
constexpr double kMinuteNs = 60e9;
// The period of a count is kept in 1/65536 ns: a fractional tempo then
// counts without a drift worth naming, and count x period stays in range.
constexpr int64_t kPeriodDen = 65536;

// A tempo at or below 1 BPM becomes 1, and so does NaN because the comparison is false for it, so
// every division by the tempo stays finite.
double safe_tempo(double bpm) { return bpm > 1.0 ? bpm : 1.0; }

}  // namespace

int64_t beat_time_ns(const BeatPoint& point, double beat) {
    const double ns_per_beat = kMinuteNs / safe_tempo(point.tempo_bpm);
    // Example: a grid at beat 4 at 1e9 ns and 120 BPM puts beat 6 at 1e9 + 2 x 5e8 = 2e9 ns. The
    // result is rounded to the nearest nanosecond.
    return point.at_ns + std::llround((beat - point.beat) * ns_per_beat);
}

double beat_at_ns(const BeatPoint& point, int64_t ns) {
    // The inverse of beat_time_ns, without rounding, so it can return a fractional beat.
    return point.beat + static_cast<double>(ns - point.at_ns) * safe_tempo(point.tempo_bpm) / kMinuteNs;
}

double next_downbeat(double beat, double quantum, double grace) {
    // A quantum of zero or less means no grid, so the beat itself is the downbeat.
    if (quantum <= 0.0) return beat;
    const double before = std::floor(beat / quantum) * quantum;
    // Example with quantum 4 and grace 0.25: beat 8.1 lies 0.1 past 8 and takes 8, while beat 9
    // goes on to 12. A beat exactly on a downbeat keeps it even with no grace.
    if (beat - before <= grace) return before;
    return before + quantum;
}

CountTimeline grid_timeline(const BeatPoint& point, double anchor_beat, uint64_t anchor_count, int ppqn) {
    // Example: 120 BPM at ppqn 96 gives 60e9 / 11520, about 5208333.33 ns per count. A ppqn below
    // 1 counts as 1.
    const double period_ns = kMinuteNs / (safe_tempo(point.tempo_bpm) * std::max(ppqn, 1));
    CountTimeline t;
    t.period_den = kPeriodDen;
    // Scaled by 65536, that example is about 3.4e11. The period is at least 1, so counts always
    // move forward.
    t.period_num_ns = std::max<int64_t>(1, std::llround(period_ns * kPeriodDen));
    // t0 so that the anchor count lands on the anchor beat.
    t.t0_ns = beat_time_ns(point, anchor_beat) - (count_time_ns(t, anchor_count) - count_time_ns(t, 0));
    return t;
}

bool timeline_differs(const CountTimeline& now, const CountTimeline& next, uint64_t count, int64_t tolerance_ns) {
    using Wide = __int128;
    // Pace is compared by cross-multiplying in 128 bits, because num x den of two 64-bit values
    // can overflow. Equal ratios with different denominators count as the same pace.
    if (Wide(now.period_num_ns) * next.period_den != Wide(next.period_num_ns) * now.period_den) return true;
    const int64_t moved = count_time_ns(next, count) - count_time_ns(now, count);
    return moved > tolerance_ns || moved < -tolerance_ns;
}

CountTimeline slewed_timeline(const CountTimeline& now, const CountTimeline& target, uint64_t count,
                              int64_t horizon_ns, double max_rate) {
    // Positive: the target counts later, so this clock slows down.
    const double offset = static_cast<double>(count_time_ns(target, count) - count_time_ns(now, count));
    // Example: an offset of 2 ms over a 1 s horizon is a rate of 0.002. With max_rate 0.001 it is
    // clamped to 0.001.
    const double rate = std::clamp(offset / static_cast<double>(std::max<int64_t>(horizon_ns, 1)), -max_rate, max_rate);
    // The target's period is lengthened (or shortened, for a negative rate) by that rate, and the
    // target's denominator is kept. At rate 0.001 each count is 0.1 % longer.
    const auto period = std::max<int64_t>(1, std::llround(static_cast<double>(target.period_num_ns) * (1.0 + rate)));
    return reanchor(now, count, period, target.period_den);
}

double timeline_beat(const CountTimeline& timeline, double anchor_beat, uint64_t anchor_count, int ppqn,
                     int64_t ns) {
    const double period_ns = static_cast<double>(timeline.period_num_ns) / static_cast<double>(timeline.period_den);
    // This is how many counts `ns` lies past the anchor count's time; it is negative before it.
    const double counts = static_cast<double>(ns - count_time_ns(timeline, anchor_count)) / period_ns;
    // Example: 192 counts past the anchor at ppqn 96 stands 2 beats after anchor_beat.
    return anchor_beat + counts / std::max(ppqn, 1);
}

BeatPoint transport_grid(const drivers::TransportPosition& p, double own_bpm) {
    BeatPoint point;
    point.at_ns = p.at_ns;
    // The bar/beat/tick path needs a valid position, a positive tempo and a positive tick
    // resolution. Anything else falls back to the frame.
    if (p.bbt_valid && p.bpm > 0.0 && p.ticks_per_beat > 0.0) {
        point.tempo_bpm = p.bpm;
        // Bar and beat start at 1. Example: bar 3, beat 2, tick 480 of 1920, with 4 beats per bar,
        // is 8 + 1 + 0.25 = beat 9.25.
        point.beat = (p.bar - 1) * p.beats_per_bar + (p.beat - 1) + p.tick / p.ticks_per_beat;
        return point;
    }
    point.tempo_bpm = safe_tempo(own_bpm);
    // A frame rate of 0 or less puts the transport at beat 0.
    const double seconds = p.frame_rate > 0 ? static_cast<double>(p.frame) / p.frame_rate : 0.0;
    // Example: frame 96000 at 48000 Hz is 2 s, which at 120 BPM is beat 4.
    point.beat = seconds * point.tempo_bpm / 60.0;
    return point;
}

}  // namespace kadenzo
