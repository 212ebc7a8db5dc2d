// Counting: one clock count from the timer thread or from an incoming MIDI
// clock byte, and the scheduling of the next division by the playback tick.
// Only counter arithmetic here; it runs up to 1920 times a second.
#include "core/context.h"
#include "playback/clock_engine.h"

namespace kadenzo {

namespace {

// Counts compare as signed 32-bit numbers (high words signed, low words
// unsigned), so a count past 2^31 still reaches a due count near it.
bool reached(uint32_t count, uint32_t due) {
    return static_cast<int32_t>(count) >= static_cast<int32_t>(due);
}

void advance_nearest_division(PlayState& play) {
    int length = play.pattern_length;
    int next = play.nearest_division + 1;
    // A playback that has no pattern has no divisions to move through.
    play.nearest_division = static_cast<int16_t>(length > 0 ? next % length : 0);
}

// The division is due: remember where it started and tell the foreground.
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
    if (engine.links.send) engine.links.send(0xF8, engine.clock_ports, due_ns);
    int16_t reload = c.clock_out_reload;
    c.clock_out_countdown = reload > 0 ? reload : int16_t{1};
}

}  // namespace

bool clock_interrupt(ClockEngine& engine, PlayState& play, int64_t due_ns) {
    ClockCounters& c = engine.counters;
    uint32_t count = c.clock_count + 1;
    c.clock_count = count;
    if (engine.send_start_stop) send_clock_byte(engine, due_ns);

    // The compare-exchanges clear only the value compared: a due count the
    // foreground has just written in between is never lost.
    uint32_t half = c.half_due;
    if (half != 0 && reached(count, half)) {
        if (c.half_due.compare_exchange_strong(half, 0)) advance_nearest_division(play);
        return false;
    }
    uint32_t step = c.step_due;
    if (step != 0 && reached(count, step) && c.step_due.compare_exchange_strong(step, 0))
        return raise_tick(engine, count);
    return false;
}

bool external_clock_count(ClockEngine& engine, PlayState& play) {
    ClockCounters& c = engine.counters;
    uint32_t count = c.clock_count + 1;
    c.clock_count = count;

    uint32_t half = c.half_due;
    if (count == half) {
        if (c.half_due.compare_exchange_strong(half, 0)) advance_nearest_division(play);
        return false;
    }
    // No test for "none scheduled": while the foreground has not run the
    // tick, each further clock moves step_base on to the latest count.
    uint32_t step = c.step_due;
    if (reached(count, step) && c.step_due.compare_exchange_strong(step, 0))
        return raise_tick(engine, count);
    return false;
}

void clock_schedule(ClockEngine& engine, int16_t length_counts) {
    ClockCounters& c = engine.counters;
    uint32_t base = c.step_base;
    // The half first: once step_due is set the counting side may fire it,
    // and it must find this division's half already in place.
    c.half_due = base + static_cast<uint32_t>(length_counts >> 1);
    c.step_due = base + static_cast<uint32_t>(length_counts);
}

void clock_reset(ClockEngine& engine, const Context& ctx) {
    ClockCounters& c = engine.counters;
    auto per_clock = static_cast<int16_t>(timebase_ppqn(ctx.settings.timebase_index) / 24);
    c.clock_out_countdown = per_clock;
    c.clock_out_reload = per_clock;
    c.clock_count = 0;
    c.step_base = 0;
    c.half_due = 0;
    c.step_due = 0;
    c.tick_pending = 0;
    engine.send_start_stop = ctx.mctrl.send_start_stop;
    engine.clock_ports = ctx.mctrl.clock_ports;
}

}  // namespace kadenzo
