// The timer thread on absolute monotonic deadlines.
#include "engine/clock_thread.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace kadenzo {

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the nudge counter doubles as a futex word");

// count x num / den without overflow: the whole periods first, then the
// remainder, which is below den.
int64_t scaled(uint64_t count, int64_t num, int64_t den) {
    auto whole = static_cast<int64_t>(count / static_cast<uint64_t>(den));
    auto rest = static_cast<int64_t>(count % static_cast<uint64_t>(den));
    return whole * num + rest * num / den;
}

int64_t monotonic_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

uint32_t* futex_word(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }

// Sleeps until the absolute monotonic time due_ns (none when negative) or
// until the word no longer holds `seen`. A futex wait with a bitset takes
// an absolute CLOCK_MONOTONIC deadline, so it wakes as precisely as
// clock_nanosleep with TIMER_ABSTIME, and it can also be woken. Why it
// returned does not matter: the caller looks at the clock and the word.
void sleep_until(std::atomic<uint32_t>& word, uint32_t seen, int64_t due_ns) {
    timespec ts{due_ns / 1'000'000'000, due_ns % 1'000'000'000};
    syscall(SYS_futex, futex_word(word), FUTEX_WAIT_BITSET_PRIVATE, seen, due_ns < 0 ? nullptr : &ts, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

int64_t count_time_ns(const CountTimeline& timeline, uint64_t count) {
    return timeline.t0_ns + scaled(count, timeline.period_num_ns, timeline.period_den);
}

uint64_t count_at_ns(const CountTimeline& timeline, int64_t ns) {
    int64_t since = ns - timeline.t0_ns;
    if (since < 0 || timeline.period_num_ns <= 0 || timeline.period_den <= 0) return 0;
    // count_time is t0 + floor(n x num / den), which is at most `since` for
    // every n below (since + 1) x den / num.
    using Wide = unsigned __int128;
    auto n = static_cast<uint64_t>((Wide(since + 1) * Wide(timeline.period_den) - 1) /
                                   Wide(timeline.period_num_ns));
    while (n > 0 && count_time_ns(timeline, n) > ns) --n;
    while (count_time_ns(timeline, n + 1) <= ns) ++n;
    return n;
}

CountTimeline reanchor(const CountTimeline& timeline, uint64_t count, int64_t period_num_ns,
                       int64_t period_den) {
    CountTimeline next{0, period_num_ns, period_den};
    next.t0_ns = count_time_ns(timeline, count) - scaled(count, period_num_ns, period_den);
    return next;
}

bool ClockThread::realtime() const {
    const drivers::PriorityKind kind = priority_.load().kind;
    return kind == drivers::PriorityKind::realtime || kind == drivers::PriorityKind::rtkit;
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
    {
        std::lock_guard lock(timeline_mutex_);
        // The count now being waited for keeps its time. The thread may be
        // sleeping toward a later count with work, past counts that are due
        // sooner: the first of those still ahead is the one waited for.
        // While it plans, the count after the last passed one is.
        const uint64_t done = counts_done_, target = target_;
        uint64_t anchor = done + 1;
        if (running_ && target != 0) {
            anchor = std::max(anchor, count_at_ns(timeline_, monotonic_now_ns()) + 1);
            if (target > done) anchor = std::min(anchor, target);  // not while handling it
        }
        timeline_ = reanchor(timeline_, anchor, period_num_ns, period_den);
    }
    nudge();  // the count slept toward has a new deadline
}

void ClockThread::nudge() {
    nudges_.fetch_add(1);
    syscall(SYS_futex, futex_word(nudges_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool ClockThread::start(Handler handler, Planner planner) {
    if (running_) return false;
    handler_ = std::move(handler);
    planner_ = std::move(planner);
    counts_done_ = 0;
    wakeups_ = 0;
    target_ = 0;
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
    nudge();
    thread_.join();
    running_ = false;
}

void ClockThread::run() {
    priority_ = drivers::raise_this_thread();
    uint64_t count = 0;
    while (true) {
        // The nudge counter is read before the planner looks at the work,
        // so work added after that look ends the sleep at once.
        target_ = 0;
        const uint32_t seen = nudges_;
        const uint64_t target = planner_ ? planner_(count) : count + 1;
        target_ = target;
        int64_t due = target == kNoCount ? -1 : count_time_ns(timeline(), target);
        if (!stop_requested_) sleep_until(nudges_, seen, due);
        ++wakeups_;
        if (stop_requested_) break;
        uint64_t passed = count;
        if (!reached(target, due, passed)) {
            // Woken early (nudged): the counts already past had no work.
            counts_done_ = count = std::max(count, passed);
            continue;
        }
        counts_done_ = count = target;
        handler_(target, due);
    }
    target_ = kNoCount;
}

// Whether the target's deadline, read afresh (a tempo change may have moved
// it), has come; if not, `passed` is the last count before the target whose
// time has come.
bool ClockThread::reached(uint64_t target, int64_t& due_ns, uint64_t& passed) const {
    const int64_t now = monotonic_now_ns();
    std::lock_guard lock(timeline_mutex_);
    if (target != kNoCount) {
        due_ns = count_time_ns(timeline_, target);
        if (now >= due_ns) return true;
    }
    passed = std::min(count_at_ns(timeline_, now), target - 1);
    return false;
}

}  // namespace kadenzo
