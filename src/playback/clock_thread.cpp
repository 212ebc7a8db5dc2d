// The timer thread on absolute monotonic deadlines.
#include "playback/clock_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kadenzo {

namespace {

// Ahead of every ordinary thread; the clock does a few microseconds of work
// per count, so it cannot starve the others, audio threads included.
constexpr int kRealtimePriority = 30;

// count x num / den without overflow: the whole periods first, then the
// remainder, which is below den.
int64_t scaled(uint64_t count, int64_t num, int64_t den) {
    auto whole = static_cast<int64_t>(count / static_cast<uint64_t>(den));
    auto rest = static_cast<int64_t>(count % static_cast<uint64_t>(den));
    return whole * num + rest * num / den;
}

void sleep_to(int64_t ns) {
    timespec ts{};
    ts.tv_sec = ns / 1'000'000'000;
    ts.tv_nsec = ns % 1'000'000'000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

int64_t count_time_ns(const CountTimeline& timeline, uint64_t count) {
    return timeline.t0_ns + scaled(count, timeline.period_num_ns, timeline.period_den);
}

CountTimeline reanchor(const CountTimeline& timeline, uint64_t count, int64_t period_num_ns,
                       int64_t period_den) {
    CountTimeline next{0, period_num_ns, period_den};
    next.t0_ns = count_time_ns(timeline, count) - scaled(count, period_num_ns, period_den);
    return next;
}

bool request_realtime_scheduling() {
    // A thread of normal scheduling would otherwise wake up to 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = kRealtimePriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return true;
    // An unprivileged user may still have a real-time allowance below ours.
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1) return false;
    param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kRealtimePriority));
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void ClockThread::set_timeline(const CountTimeline& timeline) {
    std::lock_guard lock(timeline_mutex_);
    timeline_ = timeline;
}

CountTimeline ClockThread::timeline() const {
    std::lock_guard lock(timeline_mutex_);
    return timeline_;
}

void ClockThread::retime(int64_t period_num_ns, int64_t period_den) {
    std::lock_guard lock(timeline_mutex_);
    // The thread stores its count before it takes the lock for the next
    // deadline, so the count read here is the one it waits for or has
    // just reached; either way that deadline stays where it was.
    timeline_ = reanchor(timeline_, counts_done_ + 1, period_num_ns, period_den);
}

bool ClockThread::start(Handler handler) {
    if (running_) return false;
    handler_ = std::move(handler);
    counts_done_ = 0;
    stop_requested_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void ClockThread::stop() {
    if (!running_) return;
    stop_requested_ = true;
    thread_.join();
    running_ = false;
}

void ClockThread::run() {
    realtime_ = request_realtime_scheduling();
    uint64_t count = 0;
    int64_t previous_due;
    {
        std::lock_guard lock(timeline_mutex_);
        previous_due = count_time_ns(timeline_, 0);
    }
    while (true) {
        int64_t due;
        {
            std::lock_guard lock(timeline_mutex_);
            due = count_time_ns(timeline_, count + 1);
        }
        if (!sleep_until(previous_due, due)) return;
        counts_done_ = ++count;
        handler_(count, due);
        previous_due = due;
    }
}

// Sleeps from the previous deadline to this one in pieces of at most
// kStopCheckNs, so a stop request is seen promptly even between the counts
// of a slow timer; at playback rates that is a single sleep to the deadline.
// False when a stop was requested.
bool ClockThread::sleep_until(int64_t from_ns, int64_t due_ns) {
    for (int64_t piece = from_ns + kStopCheckNs; piece < due_ns; piece += kStopCheckNs) {
        sleep_to(piece);
        if (stop_requested_) return false;
    }
    sleep_to(due_ns);
    return !stop_requested_;
}

}  // namespace kadenzo
