// Fast-timer figures, computed in double precision in the foreground; the
// timer thread itself only counts.
#include "engine/clock_timer.h"

#include <cmath>
#include <limits>

namespace kadenzo {

namespace {

// trunc(x) as an unsigned count; saturates instead of overflowing, so a
// degenerate period can never make the conversion undefined.
uint32_t trunc_count(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(x);
}

}  // namespace

double clock_rate(const Settings& settings) {
    return timebase_ppqn(settings.timebase_index) * double(settings.tempo) / 60.0;
}

int timer_configure(TimerState& timer, double rate) {
    if (!(rate >= kBiosTickRate)) return 0;
    timer.timer_rate = rate;
    timer.pit_divisor = static_cast<uint16_t>(trunc_count((1.0 / rate) / kPitInputPeriod) & 0xFFFF);
    timer.period = timer.pit_divisor * kPitInputPeriod;
    // A true divisor above 65535 lost its high bits: run the full count.
    if (timer.pit_divisor < kDivisorLimit && rate < kFullCountThreshold) {
        timer.pit_divisor = 0;
        timer.period = kFullCountPeriod;
    }
    uint32_t per_tick = trunc_count(kBiosTickPeriod / timer.period);
    timer.bios_reload = per_tick > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(per_tick);
    timer.bios_countdown = timer.bios_reload;
    timer_user_rate(timer, kBiosTickRate);
    timer.configured = 1;
    return 1;
}

void timer_user_rate(TimerState& timer, double rate) {
    if (!(rate > 0.0) || rate > timer.timer_rate) return;
    timer.user_rate = rate;
    uint32_t count = trunc_count((1.0 / rate) / timer.period);
    if (count < 1) count = 1;
    timer.user_countdown = count;
    timer.user_reload = count;
}

int timer_install(TimerState& timer) {
    if (!timer.configured) return 0;
    timer.installed = 1;
    uint32_t real_us = trunc_count(timer.bios_reload * timer.period * 1'000'000.0);
    timer.drift = (double(real_us) - 54925.0) / 54925.0;
    return 1;
}

void timer_remove(TimerState& timer) { timer.installed = 0; }

}  // namespace kadenzo
