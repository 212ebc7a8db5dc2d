// The timebase master's arithmetic.
#include "drivers/core/tempo_source.h"

#include <algorithm>
#include <cmath>

namespace kadenzo::drivers {

TransportPosition transport_bbt(double beats, double bpm, double beats_per_bar, double ticks_per_beat) {
    TransportPosition p;
    p.bbt_valid = true;
    // Out-of-range settings fall back to defaults instead of failing: a tempo at or below 1
    // becomes 1, and a meter or tick rate at or below 0 becomes 4 or 1920.
    p.bpm = bpm > 1.0 ? bpm : 1.0;
    p.beats_per_bar = beats_per_bar > 0.0 ? beats_per_bar : 4.0;
    p.ticks_per_beat = ticks_per_beat > 0.0 ? ticks_per_beat : 1920.0;
    beats = std::max(0.0, beats);
    // For example, 9.5 beats in 4-beat bars with 1920 ticks per beat gives 2 whole bars and 1.5
    // beats into the bar, so bar 3, beat 2, tick 960.
    const double whole_bars = std::floor(beats / p.beats_per_bar);
    const double in_bar = beats - whole_bars * p.beats_per_bar;
    const double whole_beats = std::floor(in_bar);
    p.bar = static_cast<int32_t>(whole_bars) + 1;
    p.beat = static_cast<int32_t>(whole_beats) + 1;
    p.tick = static_cast<int32_t>(std::floor((in_bar - whole_beats) * p.ticks_per_beat));
    return p;
}

}  // namespace kadenzo::drivers
