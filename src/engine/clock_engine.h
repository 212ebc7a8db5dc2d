// The clock engine: the counters that decide when the next division is due,
// shared by the timer thread, the MIDI input thread (external clock) and the
// foreground; the outgoing MIDI clock; and the timer's life cycle. Counting
// and scheduling follow one contract: the timer side only counts, compares
// and raises tick_pending; the playback tick (the division producer) schedules.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "model/realtime_shared.h"
#include "engine/clock_thread.h"
#include "engine/clock_timer.h"

namespace kadenzo {

struct Context;

// The clock thread's timeline counts in these: a rate is counts per minute.
inline constexpr int64_t kNsPerMinute = 60'000'000'000;

// Sends one byte through the active driver to the ports of the mask, placed
// at due_ns (steady clock); it repeats the send until the driver accepts it.
using ClockSend = std::function<void(uint8_t byte, uint16_t port_mask, int64_t due_ns)>;

// How the engine reaches the rest of the program; either may be empty.
struct ClockLinks {
    ClockSend send;              // the outgoing MIDI clock
    std::function<void()> wake;  // a tick was raised: the producer plays it, the page loop wakes
};

struct ClockEngine {
    // The counters live in the shared structure, beside what else the
    // counting side reads (the pattern length, the clock-output settings).
    explicit ClockEngine(RealtimeShared& shared, ClockLinks links = {})
        : rt(shared), counters(shared.counters), links(std::move(links)) {}

    RealtimeShared& rt;
    ClockCounters& counters;
    TimerState timer;
    // PPQN x tempo of the rate last accepted: the timer thread's pace.
    int32_t counts_per_minute = 0;
    // Counts from a division's start to its half, as last scheduled: while
    // the tick runs, the timer thread sleeps toward the next half assuming
    // the same length, so a schedule that keeps it need not wake the thread.
    std::atomic<uint32_t> last_half{0};
    // How long before its due time the internal clock raises a division's
    // tick: with a driver that places each event at its ideal time, the
    // producer then sends ahead and a hold-up of its thread shorter than
    // this costs no note (the look-ahead). 0 for
    // drivers that send at once. Set by the foreground before a playback.
    int64_t tick_lead_ns = 0;
    ClockLinks links;
    ClockThread thread;
};

// One internal clock count (the timer thread's handler; tests call it by
// hand). due_ns is the count's ideal time, given to the outgoing 0xF8.
// True when it raised tick_pending (the division has then been played).
bool clock_interrupt(ClockEngine& engine, int64_t due_ns);

// The timer thread's side of skipping counts: clock_pass brings clock_count
// up to `count` across counts at which nothing happens (the clock-output
// countdown moves with it); clock_counts_to_work says how many counts after
// clock_count the next one comes at which clock_interrupt has work (an
// outgoing 0xF8, the half or the due count reached), 0 when none is
// scheduled. Passing to the count before that one and then running
// clock_interrupt does exactly what a clock_interrupt at every count does.
void clock_pass(ClockEngine& engine, uint32_t count);
uint64_t clock_counts_to_work(const ClockEngine& engine);

// One incoming 0xF8 while playing on the external clock (from the MIDI input
// thread). True when it raised tick_pending (the division has been played).
bool external_clock_count(ClockEngine& engine);

// The playback tick's side of the contract, at the end of each tick: the
// division just played lasts length_counts from step_base. The next tick is
// raised tick_lead_ns early (in whole counts, never before the half, so
// nearest_division still moves at the half). A division of one count has no
// half to wait for: the tick moves nearest_division on itself. Nudges the
// timer thread when it sleeps toward a later count than these.
void clock_schedule(ClockEngine& engine, int16_t length_counts);

// Sets up the counters for a playback that starts: what clock_clear_counters
// clears, and besides step_lead and last_half 0, clock_out_countdown and its
// reload PPQN / 24, and the settings the threads use copied in.
void clock_reset(ClockEngine& engine, const Context& ctx);
// After a playback ended: nothing counted, due, raised or stopped any more
// (clock_count, step_base, half_due, step_due, tick_pending, stop_due,
// stop_reached 0). What only a running clock reads (the lead, the last
// half, the outgoing clock's countdown, reload and settings) stays as the
// playback left it until clock_reset sets it up for the next one. A new
// counter that says where a playback stands is cleared here, so that both
// the end and the start of a playback clear it.
void clock_clear_counters(ClockEngine& engine);

// At start-up: configures the timer for the current tempo and timebase.
void clock_init(ClockEngine& engine, const Context& ctx);
// Starts the internal clock: the rate from the tempo, t0 = now, the first
// division played by `playback_tick`, then the timer thread, which counts
// from t0 (a slow first division is caught up, not added). 0 when no rate
// was ever accepted (nothing is played) or no thread could run, else 1.
// The caller has set up the counters (clock_reset).
int clock_start(ClockEngine& engine, Context& ctx, const std::function<void()>& playback_tick);
// Starts the clock on a timeline given by a tempo source: nothing is played
// at once; the first division falls due at count `first_count` (its tick
// raised at count 1, so first_count - 1 counts early), where the first
// outgoing 0xF8 goes too. Results as clock_start's.
int clock_start_at(ClockEngine& engine, Context& ctx, const CountTimeline& timeline, uint32_t first_count);
// The counters of that start, for a clock counted by hand.
void clock_arm_first_division(ClockEngine& engine, uint32_t first_count);
// A running clock takes over the timeline of its tempo source: the counts
// to come fall due at their times on it.
void clock_follow(ClockEngine& engine, const CountTimeline& timeline);
// The playback ends at count `count` (a tempo source's stop on its
// downbeat): no division due from it on is played, no clock byte goes out
// from it on, and counters.stop_reached tells the page loop when the clock
// has counted it.
void clock_end_at(ClockEngine& engine, uint32_t count);
// Stops the timer thread; no count is handled after it returns.
void clock_stop(ClockEngine& engine);
// Recomputes the rate from tempo and timebase. A running clock goes on from
// the count it is at, at the new pace, without a jump.
void clock_retime(ClockEngine& engine, const Context& ctx);
// At program end: no timer runs afterwards.
void clock_exit(ClockEngine& engine);

// The ideal steady-clock time of clock count `count` of the internal-clock
// playback that runs or ran last: t0 + count / rate (counts_per_minute / 60
// a second), t0 being division 0's time. After a tempo change t0 is moved
// so that the counts from the change on keep their times. The external
// clock has no ideal times: its counts happen when the clock bytes arrive.
int64_t clock_count_time_ns(const ClockEngine& engine, uint32_t count);

// The user tick without playback (the busy indicator): after
// timer_configure and timer_user_rate, runs `user_tick` on the timer thread
// every user_reload counts of the configured period. 0 when the timer is
// not configured or already running, else 1. user_timer_stop gives it back.
int user_timer_start(ClockEngine& engine, std::function<void()> user_tick);
void user_timer_stop(ClockEngine& engine);

}  // namespace kadenzo
