// The timer thread: it takes the place of the interval timer and its
// interrupt. It sleeps until absolute deadlines on the monotonic clock and
// calls its handler at the counts that have work; every deadline is computed
// afresh from the start time and the count in integer nanoseconds, so
// lateness never accumulates and nothing drifts. The counts in between are
// passed over without waking: at 1920 counts a second, waking for each would
// cost more than all the rest of a quiet playback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "drivers/core/thread_priority.h"

namespace kadenzo {

// When each count is due: count n at t0_ns + n x period_num_ns / period_den
// nanoseconds, exactly (the remainder of the division is carried, never
// accumulated). Playback uses 60e9 / (PPQN x tempo); other timers a whole
// number of nanoseconds over 1.
struct CountTimeline {
    int64_t t0_ns = 0;
    int64_t period_num_ns = 1;
    int64_t period_den = 1;
};

int64_t count_time_ns(const CountTimeline& timeline, uint64_t count);

// The last count whose time is at or before `ns` (0 when none is).
uint64_t count_at_ns(const CountTimeline& timeline, int64_t ns);

// The same timeline with a new period, anchored so that `count` keeps the
// time it had: counts after it follow at the new period without a jump.
CountTimeline reanchor(const CountTimeline& timeline, uint64_t count, int64_t period_num_ns,
                       int64_t period_den);

// A planner's answer when no count has work yet: the thread then sleeps
// until it is nudged.
inline constexpr uint64_t kNoCount = UINT64_MAX;

class ClockThread {
public:
    // Runs on the timer thread for each count that has work, with its
    // deadline. Counts it is not called for had nothing to do.
    using Handler = std::function<void(uint64_t count, int64_t due_ns)>;
    // Runs on the timer thread before each sleep: the counts up to `count`
    // have passed; returns the next count that has work (above `count`), or
    // kNoCount. Without a planner every count has work.
    using Planner = std::function<uint64_t(uint64_t count)>;

    ClockThread() = default;
    ~ClockThread() { stop(); }
    ClockThread(const ClockThread&) = delete;
    ClockThread& operator=(const ClockThread&) = delete;

    // Sets the timeline the next start counts by; count 0 is its t0.
    void set_timeline(const CountTimeline& timeline);
    // Starts counting from count 1. False when no thread could be made or
    // one is already running.
    bool start(Handler handler, Planner planner = {});
    // From the count now being waited for on, counts follow at the new
    // period without a jump. Works running or stopped.
    void retime(int64_t period_num_ns, int64_t period_den);
    // Makes the thread ask its planner again at once: work was added that
    // may come before the count it sleeps toward.
    void nudge();
    // Ends counting: returns once the handler has returned for the last
    // time. Never call it from the handler.
    void stop();

    bool running() const { return running_; }
    CountTimeline timeline() const;
    // Counts that have passed since the thread started (handled or not).
    uint64_t counts_done() const { return counts_done_; }
    // The count the thread sleeps toward or is handling: kNoCount when none,
    // 0 while it plans (work added then may be missed by the answer, so 0
    // asks for a nudge).
    uint64_t target() const { return target_; }
    // How often the thread has woken since it started.
    uint64_t wakeups() const { return wakeups_; }
    // The priority the thread obtained when it started.
    drivers::PriorityGrant priority() const { return priority_; }
    // Whether that is real-time scheduling (its own or through rtkit).
    bool realtime() const;

private:
    void run();
    bool reached(uint64_t target, int64_t& due_ns, uint64_t& passed) const;

    Handler handler_;
    Planner planner_;
    std::thread thread_;
    mutable std::mutex timeline_mutex_;
    CountTimeline timeline_;
    std::atomic<uint64_t> counts_done_{0};
    std::atomic<uint64_t> target_{0};
    std::atomic<uint64_t> wakeups_{0};
    std::atomic<uint32_t> nudges_{0};  // the futex word the thread sleeps on
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> running_{false};
    std::atomic<drivers::PriorityGrant> priority_{};
};

}  // namespace kadenzo
