// The figures of the fast timer: its rate, the interval-timer divisor and
// period that rate rounds to, how many fast counts make a time-of-day tick
// and a user tick, and the drift of the program's time-of-day tick. Pure
// computations: they decide the busy indicator's 2 Hz and the user tick
// of playback; the timer thread counts by them.
#pragma once

#include <cstdint>

#include "model/document.h"

namespace kadenzo {

inline constexpr double kPitInputPeriod = 8.381e-07;   // one count of the 1193180 Hz input clock
inline constexpr double kBiosTickRate = 18.2;          // the lowest rate the timer accepts
inline constexpr double kBiosTickPeriod = 0.054925;    // 54925 microseconds
inline constexpr double kFullCountThreshold = 18.5;    // below it the divisor may not fit 16 bits
inline constexpr double kFullCountPeriod = 0.054919;   // period of the full 65536 count
inline constexpr uint16_t kDivisorLimit = 64000;

struct TimerState {
    double timer_rate = 0.0;      // the rate last configured, Hz
    double period = 0.0;          // seconds between fast counts after rounding the divisor
    uint16_t pit_divisor = 0;     // 0 means 65536
    uint16_t bios_countdown = 0;  // fast counts per time-of-day tick, and its reload
    uint16_t bios_reload = 0;
    uint32_t user_countdown = 0;  // fast counts per user tick, and its reload
    uint32_t user_reload = 0;
    double user_rate = 0.0;       // the user tick rate last configured, Hz
    int16_t timer_running = 0;    // 1 while playback's timer runs
    int16_t configured = 0;       // 1 once timer_configure accepted a rate
    int16_t installed = 0;        // 1 between timer_install and timer_remove
    double drift = 0.0;           // relative error of the program's tick against 54925 us
};

// PPQN x tempo / 60 for the current timebase and tempo, in Hz.
double clock_rate(const Settings& settings);

// Divisor, period and time-of-day countdown for `rate` Hz, then a user tick
// at 18.2 Hz. A rate below 18.2 Hz changes nothing and gives 0; else 1.
int timer_configure(TimerState& timer, double rate);

// How often the user tick comes. A rate above the configured one (or none)
// changes nothing. The countdown is at least 1, so rounding can never
// leave the user tick silent.
void timer_user_rate(TimerState& timer, double rate);

// Marks the fast timer installed and computes the drift factor; 0 when no
// rate was configured yet (nothing changes), else 1.
int timer_install(TimerState& timer);

// Marks the fast timer removed. The operating system keeps the time of day,
// so no correction is due.
void timer_remove(TimerState& timer);

}  // namespace kadenzo
