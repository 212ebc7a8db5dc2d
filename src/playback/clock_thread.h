// The timer thread: it takes the place of the interval timer and its
// interrupt. It sleeps until absolute deadlines on the monotonic clock and
// calls its handler once per count; every deadline is computed afresh from
// the start time and the count in integer nanoseconds, so lateness never
// accumulates and nothing drifts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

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

// The same timeline with a new period, anchored so that `count` keeps the
// time it had: counts after it follow at the new period without a jump.
CountTimeline reanchor(const CountTimeline& timeline, uint64_t count, int64_t period_num_ns,
                       int64_t period_den);

// The longest the thread sleeps before it looks at a stop request.
inline constexpr int64_t kStopCheckNs = 10'000'000;

class ClockThread {
public:
    // Runs on the timer thread for each count (1, 2, ...) with its deadline.
    using Handler = std::function<void(uint64_t count, int64_t due_ns)>;

    ClockThread() = default;
    ~ClockThread() { stop(); }
    ClockThread(const ClockThread&) = delete;
    ClockThread& operator=(const ClockThread&) = delete;

    // Sets the timeline the next start counts by; count 0 is its t0.
    void set_timeline(const CountTimeline& timeline);
    // Starts counting from count 1. False when no thread could be made or
    // one is already running.
    bool start(Handler handler);
    // From the next count on, counts follow at the new period; the count
    // being waited for keeps its deadline. Works running or stopped.
    void retime(int64_t period_num_ns, int64_t period_den);
    // Ends counting: returns once the handler has returned for the last
    // time, within about kStopCheckNs. Never call it from the handler.
    void stop();

    bool running() const { return running_; }
    CountTimeline timeline() const;
    // Counts the thread has handled since it started.
    uint64_t counts_done() const { return counts_done_; }
    // Whether the thread got real-time scheduling (SCHED_FIFO).
    bool realtime() const { return realtime_; }

private:
    void run();
    bool sleep_until(int64_t from_ns, int64_t due_ns);

    Handler handler_;
    std::thread thread_;
    mutable std::mutex timeline_mutex_;
    CountTimeline timeline_;
    std::atomic<uint64_t> counts_done_{0};
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> realtime_{false};
};

// Asks real-time FIFO scheduling for the calling thread and, refused or not,
// the smallest timer slack; true when FIFO scheduling was granted.
bool request_realtime_scheduling();

}  // namespace kadenzo
