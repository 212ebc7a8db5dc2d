// Division lengths: straight lengths that sum to one beat, then swing, then a
// repair of the rounding so that every beat lasts exactly its ticks.
#include "model/division_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "model/context.h"

namespace kadenzo {

namespace {

// trunc(numerator / denominator) for a real quotient. Both operands are exact
// in a double, so the correctly rounded quotient never crosses a whole number
// and the truncation equals the exact one. Absurdly long beats (a tempo scale
// near zero) are capped well inside 64 bits; the stored entries saturate anyway.
int64_t trunc_quotient(double numerator, double denominator) {
    const double q = std::min(numerator / denominator, 1e15);
    return static_cast<int64_t>(std::trunc(q));
}

// Spreads a difference of whole ticks over the divisions from the first on,
// one tick at a time, exactly as walking j = 0, 1, 2 ... modulo d would.
void spread(std::array<int64_t, kMaxDivisionsPerBeat>& ticks, int d, int64_t diff) {
    const int64_t sign = diff < 0 ? -1 : 1;
    const int64_t magnitude = diff < 0 ? -diff : diff;
    const int64_t rounds = magnitude / d;
    const int64_t rest = magnitude % d;
    for (int i = 0; i < d; ++i) ticks[i] += sign * (rounds + (i < rest ? 1 : 0));
}

}  // namespace

int timebase_ppqn(int timebase_index) {
    const int i = std::clamp(timebase_index, 0, kTimebaseCount - 1);
    return kTimebases[i].ppqn;
}

void compute_division_ticks(Pattern& pattern, int ppqn, int swing_percent) {
    const int d = pattern.divisions_per_beat;
    const double t = pattern.tempo_scale;
    if (d < 1 || d > kMaxDivisionsPerBeat || !(t > 0.0)) return;

    std::array<int64_t, kMaxDivisionsPerBeat> ticks{};
    int64_t sum = 0;
    for (int i = 0; i < d; ++i) {  // straight lengths
        const int64_t b = trunc_quotient(double(ppqn) * (i + 1), t * d);
        ticks[i] = b - sum;
        sum += ticks[i];
    }
    const int64_t beat = trunc_quotient(ppqn, t);
    ticks[d - 1] += beat - sum;

    if (swing_percent != 50) {
        sum = 0;
        for (int i = 0; i < d; ++i) {
            // The first half of the beat is stretched, the second half (with
            // the middle division of an odd count) shrunk; x * S * 0.02 is
            // x * S / 50 truncated toward zero.
            const int64_t percent = i < d / 2 ? swing_percent : 100 - swing_percent;
            ticks[i] = ticks[i] * percent / 50;
            sum += ticks[i];
        }
        spread(ticks, d, beat - sum);
    }

    // Entries are 16-bit words and a division never lasts less than nothing.
    for (int i = 0; i < d; ++i)
        pattern.division_ticks[i] = static_cast<int16_t>(std::clamp<int64_t>(ticks[i], 0, INT16_MAX));
}

void recompute_division_ticks(const Settings& settings, Pattern& pattern) {
    const int swing_index = std::clamp<int>(pattern.swing_index, 0, kSwingSteps - 1);
    compute_division_ticks(pattern, timebase_ppqn(settings.timebase_index),
                           settings.swing_table[swing_index]);
}

void recompute_all_division_ticks(Context& ctx) {
    for (Pattern& pattern : ctx.patterns) recompute_division_ticks(ctx.settings, pattern);
}

}  // namespace kadenzo
