// Counting: one clock count from the timer thread or from an incoming MIDI
// clock byte, the counts the timer thread passes over, and the scheduling
// of the next division by the playback tick. Only counter arithmetic here.
#include <algorithm>

#include "model/context.h"
#include "engine/clock_engine.h"

namespace kadenzo {

namespace {

// Counts compare as signed 32-bit numbers (high words signed, low words
// unsigned), so a count past 2^31 still reaches a due count near it.
bool reached(uint32_t count, uint32_t due) {
    return static_cast<int32_t>(count) >= static_cast<int32_t>(due);
}

void advance_nearest_division(RealtimeShared& rt) {
    int length = rt.pattern_length;
    int next = rt.nearest_division + 1;
    // A playback that has no pattern has no divisions to move through.
    rt.nearest_division = static_cast<int16_t>(length > 0 ? next % length : 0);
}

// The division is due: remember where it started and have it played.
bool raise_tick(ClockEngine& engine, uint32_t count) {
    engine.counters.step_base = count;
    engine.counters.tick_pending = 1;
    if (engine.links.wake) engine.links.wake();
    return true;
}

void send_clock_byte(ClockEngine& engine, int64_t due_ns) {
    ClockCounters& c = engine.counters;
    int left = c.clock_out_countdown - 1;
    // A countdown never set up counts as run out, so it cannot stay silent
    // for 65536 counts.
    if (left > 0) {
        c.clock_out_countdown = static_cast<int16_t>(left);
        return;
    }
    if (engine.links.send) engine.links.send(0xF8, engine.rt.clock_ports, due_ns);
    int16_t reload = c.clock_out_reload;
    c.clock_out_countdown = reload > 0 ? reload : int16_t{1};
}

// Counts after `count` until the first one that reaches `due`, compared as
// clock_interrupt compares them: from one count to the next the signed
// value climbs by one, except where it wraps from 2^31 - 1 to -2^31.
uint64_t counts_until(uint32_t count, uint32_t due) {
    uint32_t next = count + 1;
    if (reached(next, due)) return 1;
    return 1 + static_cast<uint64_t>(int64_t{static_cast<int32_t>(due)} - static_cast<int32_t>(next));
}

// The lead in whole counts, rounded up, and short enough that the tick comes
// after the division's half.
uint32_t lead_counts(const ClockEngine& engine, int16_t length_counts) {
    if (engine.tick_lead_ns <= 0 || engine.counts_per_minute <= 0 || length_counts <= 1) return 0;
    const int64_t counts = (engine.tick_lead_ns * engine.counts_per_minute + 59'999'999'999) / 60'000'000'000;
    const int64_t room = length_counts - (length_counts >> 1) - 1;
    return static_cast<uint32_t>(std::clamp<int64_t>(counts, 0, room));
}

}  // namespace

void clock_pass(ClockEngine& engine, uint32_t count) {
    ClockCounters& c = engine.counters;
    uint32_t passed = count - c.clock_count;
    if (passed == 0 || static_cast<int32_t>(passed) < 0) return;
    c.clock_count = count;
    if (!engine.rt.send_start_stop) return;
    // The planner never passes over a clock byte; should one have been, the
    // next count sends it rather than a whole countdown later.
    int64_t left = c.clock_out_countdown - int64_t{passed};
    c.clock_out_countdown = static_cast<int16_t>(left > 0 ? left : 1);
}

uint64_t clock_counts_to_work(const ClockEngine& engine) {
    const ClockCounters& c = engine.counters;
    const uint32_t count = c.clock_count;
    uint64_t ahead = 0;
    auto take = [&ahead](uint64_t n) { ahead = ahead == 0 ? n : std::min(ahead, n); };
    if (c.stop_reached) return 0;  // the playback has ended on its count
    if (engine.rt.send_start_stop) take(static_cast<uint64_t>(std::max<int16_t>(c.clock_out_countdown, 1)));
    if (uint32_t stop = c.stop_due; stop != 0) take(counts_until(count, stop));
    if (uint32_t half = c.half_due; half != 0) take(counts_until(count, half));
    if (uint32_t step = c.step_due; step != 0) take(counts_until(count, step - c.step_lead));
    return ahead;
}

bool clock_interrupt(ClockEngine& engine, int64_t due_ns) {
    ClockCounters& c = engine.counters;
    uint32_t count = c.clock_count + 1;
    c.clock_count = count;
    // The stop's count ends the playback here, whenever the page loop looks:
    // nothing more is played or clocked out.
    if (c.stop_reached) return false;
    const uint32_t stop = c.stop_due;
    if (stop != 0 && reached(count, stop)) {
        c.stop_reached = 1;
        if (engine.links.wake) engine.links.wake();
        return false;
    }
    if (engine.rt.send_start_stop) send_clock_byte(engine, due_ns);

    // The compare-exchanges clear only the value compared: a due count the
    // foreground has just written in between is never lost.
    uint32_t half = c.half_due;
    if (half != 0 && reached(count, half)) {
        if (c.half_due.compare_exchange_strong(half, 0)) advance_nearest_division(engine.rt);
        return false;
    }
    // The division starts at its due count even when that count had passed
    // before it was scheduled (the producer was held up): the grid stays.
    uint32_t step = c.step_due;
    if (step != 0 && reached(count, step - c.step_lead) && c.step_due.compare_exchange_strong(step, 0))
        return stop != 0 && reached(step, stop) ? false : raise_tick(engine, step);  // after the stop: never played
    return false;
}

bool external_clock_count(ClockEngine& engine) {
    ClockCounters& c = engine.counters;
    uint32_t count = c.clock_count + 1;
    c.clock_count = count;

    uint32_t half = c.half_due;
    if (count == half) {
        if (c.half_due.compare_exchange_strong(half, 0)) advance_nearest_division(engine.rt);
        return false;
    }
    // No test for "none scheduled": while the producer has not run the
    // tick, each further clock moves step_base on to the latest count.
    uint32_t step = c.step_due;
    if (reached(count, step) && c.step_due.compare_exchange_strong(step, 0))
        return raise_tick(engine, count);
    return false;
}

void clock_end_at(ClockEngine& engine, uint32_t count) {
    engine.counters.stop_due = count != 0 ? count : 1;
    // The thread may sleep toward a later count: it plans again.
    if (engine.thread.running()) engine.thread.nudge();
}

void clock_schedule(ClockEngine& engine, int16_t length_counts) {
    ClockCounters& c = engine.counters;
    uint32_t base = c.step_base;
    // The half and the lead first: once step_due is set the counting side
    // may fire it, and it must find this division's half already in place.
    uint32_t half = base + static_cast<uint32_t>(length_counts >> 1);
    uint32_t step = base + static_cast<uint32_t>(length_counts);
    // A division of one count has its half on its first count, which has
    // passed by now: the tick has moved nearest_division itself.
    c.half_due = length_counts >= 2 ? half : 0;
    c.step_lead = lead_counts(engine, length_counts);
    c.step_due = step;
    engine.last_half = static_cast<uint32_t>(length_counts >> 1);
    // The timer thread sleeps toward the next count that had work when it
    // last looked (or toward none): wake it when these come sooner. It
    // stores 0 as its target before it reads the counters, so a target read
    // here that is not 0 is compared with these, or its look comes after
    // these stores and sees them.
    if (!engine.thread.running()) return;
    uint64_t target = engine.thread.target();
    auto before_target = [target](uint32_t due) {
        return due != 0 && !reached(due, static_cast<uint32_t>(target));
    };
    if (target == 0 || target == kNoCount || before_target(half) || before_target(step - c.step_lead))
        engine.thread.nudge();
}

void clock_clear_counters(ClockEngine& engine) {
    ClockCounters& c = engine.counters;
    c.clock_count = 0;
    c.step_base = 0;
    c.half_due = 0;
    c.step_due = 0;
    c.tick_pending = 0;
    c.stop_due = 0;
    c.stop_reached = 0;
}

void clock_reset(ClockEngine& engine, const Context& ctx) {
    ClockCounters& c = engine.counters;
    auto per_clock = static_cast<int16_t>(timebase_ppqn(ctx.settings.timebase_index) / 24);
    c.clock_out_countdown = per_clock;
    c.clock_out_reload = per_clock;
    clock_clear_counters(engine);
    // What only a running clock reads, which the end of a playback leaves.
    c.step_lead = 0;
    engine.last_half = 0;
    // The clock output keeps the settings it started with until the next
    // playback; the input thread's settings follow the foreground's poll
    // (and begin_playback's copy, which knows the followed tempo source).
    engine.rt.send_start_stop = ctx.mctrl.send_start_stop;
    engine.rt.clock_ports = ctx.mctrl.clock_ports;
}

}  // namespace kadenzo
