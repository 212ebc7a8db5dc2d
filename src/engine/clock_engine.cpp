// The clock's life cycle: configuring for the tempo, starting and stopping
// the timer thread, changing the pace while it runs, and the user tick of
// the busy indicator on the same thread.
#include "engine/clock_engine.h"

#include <cmath>

#include "model/context.h"
#include "drivers/core/driver_backend.h"  // steady_now_ns

namespace kadenzo {

namespace {

// Configures the timer for the current tempo and timebase; the thread's
// pace follows only a rate the timer accepted.
bool configure_for_tempo(ClockEngine& engine, const Context& ctx) {
    double rate = clock_rate(ctx.settings);
    if (!timer_configure(engine.timer, rate)) return false;
    timer_user_rate(engine.timer, rate);
    engine.counts_per_minute = timebase_ppqn(ctx.settings.timebase_index) * ctx.settings.tempo;
    return true;
}

// The timer thread's planner. While a raised tick has scheduled nothing yet,
// a count at which nothing happens is woken for (a guess: the next half if
// the division keeps its length); a schedule before it nudges the thread.
uint64_t next_count_with_work(ClockEngine& engine, uint64_t count) {
    clock_pass(engine, static_cast<uint32_t>(count));
    if (uint64_t ahead = clock_counts_to_work(engine); ahead != 0) return count + ahead;
    const ClockCounters& c = engine.counters;
    uint32_t guess = c.step_base + engine.last_half - static_cast<uint32_t>(count);
    if (c.tick_pending == 0 || static_cast<int32_t>(guess) <= 0) return kNoCount;
    return count + guess;
}

// The timer thread from the timeline set, waking only at the counts with
// work and passing over the rest.
int start_counting(ClockEngine& engine) {
    if (!timer_install(engine.timer)) return 0;
    bool started = engine.thread.start(
        [&engine](uint64_t count, int64_t due_ns) {
            clock_pass(engine, static_cast<uint32_t>(count - 1));
            clock_interrupt(engine, due_ns);
        },
        [&engine](uint64_t count) { return next_count_with_work(engine, count); });
    if (!started) {
        timer_remove(engine.timer);
        return 0;
    }
    engine.timer.timer_running = 1;
    return 1;
}

}  // namespace

void clock_init(ClockEngine& engine, const Context& ctx) { configure_for_tempo(engine, ctx); }

int clock_start(ClockEngine& engine, Context& ctx, const std::function<void()>& playback_tick) {
    if (engine.thread.running()) clock_stop(engine);
    engine.rt.send_start_stop = ctx.mctrl.send_start_stop;
    engine.rt.clock_ports = ctx.mctrl.clock_ports;
    clock_retime(engine, ctx);
    if (engine.counts_per_minute <= 0) return 0;  // no rate was ever accepted
    // Division 0 is due now; its ideal time is known before it is played.
    engine.thread.set_timeline({drivers::steady_now_ns(), kNsPerMinute, engine.counts_per_minute});
    if (playback_tick) playback_tick();
    return start_counting(engine);
}

void clock_arm_first_division(ClockEngine& engine, uint32_t first_count) {
    ClockCounters& c = engine.counters;
    c.step_base = first_count;
    c.half_due = 0;
    c.step_lead = first_count - 1;  // raised at count 1
    c.step_due = first_count;
    c.clock_out_countdown = static_cast<int16_t>(first_count);  // the first 0xF8 with the division
}

int clock_start_at(ClockEngine& engine, Context& ctx, const CountTimeline& timeline, uint32_t first_count) {
    if (engine.thread.running()) clock_stop(engine);
    engine.rt.send_start_stop = ctx.mctrl.send_start_stop;
    engine.rt.clock_ports = ctx.mctrl.clock_ports;
    clock_retime(engine, ctx);
    if (engine.counts_per_minute <= 0 || first_count < 1) return 0;
    engine.thread.set_timeline(timeline);
    clock_arm_first_division(engine, first_count);
    return start_counting(engine);
}

void clock_follow(ClockEngine& engine, const CountTimeline& timeline) {
    engine.thread.set_timeline(timeline);
    if (engine.thread.running()) engine.thread.nudge();  // the count slept toward has a new deadline
}

void clock_stop(ClockEngine& engine) {
    engine.thread.stop();
    timer_remove(engine.timer);
    engine.timer.timer_running = 0;
}

void clock_retime(ClockEngine& engine, const Context& ctx) {
    bool running = engine.timer.timer_running != 0;
    if (running) timer_remove(engine.timer);
    bool accepted = configure_for_tempo(engine, ctx);
    if (!running) return;
    // The thread is not restarted: it keeps its count and only its pace
    // changes, so no count is lost or doubled at a tempo change.
    if (accepted) engine.thread.retime(kNsPerMinute, engine.counts_per_minute);
    timer_install(engine.timer);
}

void clock_exit(ClockEngine& engine) {
    engine.thread.stop();
    timer_remove(engine.timer);
    engine.timer.timer_running = 0;
}

int64_t clock_count_time_ns(const ClockEngine& engine, uint32_t count) {
    return count_time_ns(engine.thread.timeline(), count);
}

int user_timer_start(ClockEngine& engine, std::function<void()> user_tick) {
    if (engine.thread.running() || !timer_install(engine.timer)) return 0;
    auto period_ns = static_cast<int64_t>(std::llround(engine.timer.period * 1e9));
    uint32_t every = engine.timer.user_reload > 0 ? engine.timer.user_reload : 1;
    if (period_ns <= 0) {
        timer_remove(engine.timer);
        return 0;
    }
    engine.thread.set_timeline({drivers::steady_now_ns(), period_ns, 1});
    // Woken only at every user_reload-th count.
    auto each_tick = [tick = std::move(user_tick)](uint64_t, int64_t) {
        if (tick) tick();
    };
    auto next_tick = [every](uint64_t count) { return (count / every + 1) * every; };
    bool started = engine.thread.start(std::move(each_tick), next_tick);
    if (!started) timer_remove(engine.timer);
    return started ? 1 : 0;
}

void user_timer_stop(ClockEngine& engine) {
    if (engine.timer.timer_running) return;  // playback owns the thread
    engine.thread.stop();
    timer_remove(engine.timer);
}

}  // namespace kadenzo
