// The timer thread: exact deadlines from the start time and the count, a
// tempo change without a jump, and the real thread counting with elapsed
// time at the highest rate. The real-thread tests assert on counts and
// deadlines, never on how late the thread woke.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/context.h"
#include "drivers/core/driver_backend.h"
#include "engine/clock_engine.h"

namespace kadenzo {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kMinute = 60'000'000'000;
constexpr int64_t kT0 = 5'000'000'000;

struct TimelineCase {
    int64_t counts_per_minute;
    uint64_t count;
    int64_t offset_ns;  // the count's time after t0
};

TEST(CountTimeline, DeadlinesAreExactWithTheRemainderCarried) {
    const TimelineCase cases[] = {
        {115200, 1, 520'833},                            // 1920 Hz: 520833.33 ns
        {115200, 3, 1'562'500},                          // the thirds add up exactly
        {115200, 1920, 1'000'000'000},
        {115200, 1920ull * 86400 * 30, 86400ll * 30 * 1'000'000'000},  // a month, no drift
        {1152, 1, 52'083'333},                           // 19.2 Hz, the slowest playback
        {7200, 120, 1'000'000'000},                      // 120 PPQN at 60
    };
    for (const TimelineCase& c : cases) {
        CountTimeline t{kT0, kMinute, c.counts_per_minute};
        EXPECT_EQ(count_time_ns(t, c.count), kT0 + c.offset_ns) << c.counts_per_minute << " " << c.count;
    }
}

TEST(CountTimeline, ReanchorKeepsTheCountsTimeAndChangesThePace) {
    CountTimeline fast{kT0, kMinute, 115200};
    CountTimeline slow = reanchor(fast, 1000, kMinute, 57600);
    int64_t at = count_time_ns(fast, 1000);
    EXPECT_EQ(count_time_ns(slow, 1000), at);
    // 1/960 s is 1041666.67 ns: within a nanosecond, and exact over whole seconds.
    EXPECT_NEAR(double(count_time_ns(slow, 1001) - at), 1'041'666.67, 1.0);
    EXPECT_EQ(count_time_ns(slow, 1960) - at, 1'000'000'000);
    CountTimeline back = reanchor(slow, 1960, kMinute, 115200);
    EXPECT_EQ(count_time_ns(back, 1960), at + 1'000'000'000);
    EXPECT_EQ(count_time_ns(back, 1960 + 1920), at + 2'000'000'000);
}

struct Sample {
    uint32_t count;  // clock_count when the clock byte went out
    int64_t due_ns;
    int64_t sent_ns;
};

// A playback on the real timer thread, with every outgoing clock byte
// recorded; the samples are read only after clock_stop has joined the thread.
class RealClock : public ::testing::Test {
protected:
    RealClock()
        : ctx(std::make_unique<Context>()),
          engine(ctx->rt, ClockLinks{[this](uint8_t, uint16_t, int64_t due_ns) {
                                samples.push_back({engine.counters.clock_count, due_ns, drivers::steady_now_ns()});
                            },
                            [this] {
                                std::lock_guard lock(mutex);
                                ++wakes;
                                if (on_wake) on_wake();
                                woken.notify_all();
                            }}) {
        samples.reserve(20000);
        ctx->mctrl.send_start_stop = 1;
        ctx->rt.pattern_length = 16;
    }

    void start(int timebase_index, int16_t tempo, int16_t first_length) {
        ctx->settings.timebase_index = static_cast<int16_t>(timebase_index);
        ctx->settings.tempo = tempo;
        clock_reset(engine, *ctx);
        ASSERT_EQ(clock_start(engine, *ctx, [this, first_length] {
                      ++ticks;
                      t0 = clock_count_time_ns(engine, 0);
                      clock_schedule(engine, first_length);
                  }),
                  1);
    }

    std::unique_ptr<Context> ctx;
    std::vector<Sample> samples;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    std::function<void()> on_wake;  // on the timer thread, as the tick is raised
    int ticks = 0;
    int64_t t0 = 0;
    ClockEngine engine;
};

TEST_F(RealClock, CountsWithElapsedTimeAtTheHighestRate) {
    start(11, 240, 480);  // 480 PPQN at 240: 1920 counts a second, one beat first
    std::this_thread::sleep_for(2s);
    clock_stop(engine);
    uint32_t last = engine.counters.clock_count;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(engine.counters.clock_count, last) << "a count after clock_stop";

    EXPECT_EQ(ticks, 1);
    ASSERT_GT(samples.size(), 100u);
    int64_t closest = INT64_MAX;  // fewest counts behind elapsed time, second half
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        ASSERT_EQ(s.count, 20 * (i + 1)) << "one clock byte per 20 counts, none lost or doubled";
        ASSERT_EQ(s.due_ns, t0 + int64_t{s.count} * kMinute / 115200) << "count " << s.count;
        ASSERT_GE(s.sent_ns, s.due_ns) << "count " << s.count << " came early";
        int64_t elapsed_counts = (s.sent_ns - t0) * 115200 / kMinute;
        if (s.count >= 1920) closest = std::min(closest, elapsed_counts - int64_t{s.count});
    }
    EXPECT_LE(closest, 1) << "the count fell behind the elapsed time";
    EXPECT_GE(last, samples.back().count);

    // The first beat became due at count 480 exactly, its half at 240.
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(engine.counters.tick_pending, 1);
    EXPECT_EQ(engine.counters.step_base, 480u);
    EXPECT_EQ(ctx->rt.nearest_division, 1);
    EXPECT_EQ(engine.timer.timer_running, 0);
    std::printf("clock thread real-time scheduling: %s\n", engine.thread.realtime() ? "yes" : "no");
}

TEST_F(RealClock, TempoChangeKeepsCountingWithoutAJump) {
    start(0, 240, 6);  // 24 PPQN: a clock byte at every count, 96 a second
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, 5s, [this] { return wakes > 0; })) << "no division became due";
    }
    std::this_thread::sleep_for(200ms);
    ctx->settings.tempo = 120;  // 48 counts a second from the next count on
    clock_retime(engine, *ctx);
    std::this_thread::sleep_for(300ms);
    clock_stop(engine);

    ASSERT_GT(samples.size(), 20u);
    const int64_t fast = kMinute / 5760, slow = kMinute / 2880;
    size_t changed_at = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].count, samples[i - 1].count + 1);
        int64_t step = samples[i].due_ns - samples[i - 1].due_ns;
        bool is_fast = step == fast || step == fast + 1;
        bool is_slow = step == slow || step == slow + 1;
        ASSERT_TRUE(is_fast || is_slow) << "a jump of " << step << " ns at count " << samples[i].count;
        if (is_slow && changed_at == 0) changed_at = i;
        ASSERT_TRUE(changed_at == 0 || is_slow) << "the old pace came back at count " << samples[i].count;
    }
    EXPECT_GE(changed_at, 10u);
    EXPECT_LE(changed_at + 5, samples.size());
    EXPECT_EQ(clock_count_time_ns(engine, samples.back().count), samples.back().due_ns);
    EXPECT_EQ(engine.timer.timer_rate, 48.0);
}

// The thread wakes only at the counts with work: the halves and the due
// counts (and each 0xF8 when clock output is on), and every effect still
// happens at its exact count. The next division is scheduled as the tick is
// raised, on the timer thread, so what happens does not depend on timing.
class SkippingClock : public RealClock, public ::testing::WithParamInterface<int16_t> {};

TEST_P(SkippingClock, WakesOnlyForTheCountsWithWork) {
    const bool clock_out = GetParam() != 0;
    ctx->mctrl.send_start_stop = GetParam();
    std::vector<uint32_t> bases;
    std::vector<int16_t> nearest;
    on_wake = [this, &bases, &nearest] {
        bases.push_back(engine.counters.step_base);
        nearest.push_back(ctx->rt.nearest_division);
        engine.counters.tick_pending = 0;
        clock_schedule(engine, 120);
    };
    start(11, 240, 120);  // 1920 counts a second, divisions of 120 counts
    std::this_thread::sleep_for(1s);
    clock_stop(engine);
    const uint64_t passed = engine.thread.counts_done(), wakeups = engine.thread.wakeups();

    ASSERT_GE(bases.size(), 4u);
    for (size_t i = 0; i < bases.size(); ++i) {
        EXPECT_EQ(bases[i], 120 * (i + 1)) << "division " << i;
        EXPECT_EQ(nearest[i], (i + 1) % 16) << "the half before division " << i;
    }
    EXPECT_GE(passed, 120 * bases.size());
    EXPECT_LE(engine.counters.clock_count, passed);
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].count, 20 * (i + 1));
        ASSERT_EQ(samples[i].due_ns, t0 + int64_t{samples[i].count} * kMinute / 115200);
    }
    // Halves and due counts fall on clock bytes here, so with clock output
    // on the thread wakes once per 20 counts, else twice per division.
    if (clock_out) {
        EXPECT_EQ(passed, 20 * samples.size()) << "the last count passed is the last one with work";
        EXPECT_LE(wakeups, samples.size() + 2);
    } else {
        EXPECT_TRUE(samples.empty());
        EXPECT_TRUE(passed == 120 * bases.size() || passed == 120 * bases.size() + 60) << passed;
        EXPECT_LE(wakeups, 2 * bases.size() + 3);
    }
    std::printf("%llu counts passed, %llu wake-ups\n", static_cast<unsigned long long>(passed),
                static_cast<unsigned long long>(wakeups));
}

INSTANTIATE_TEST_SUITE_P(ClockOutput, SkippingClock, ::testing::Values(int16_t{0}, int16_t{1}));

// With nothing scheduled the thread sleeps without waking; a division
// scheduled from the foreground wakes it, and a half and due count already
// past are taken at the next counts, as counting every count would.
TEST_F(RealClock, ScheduleFromTheForegroundWakesTheSleepingThread) {
    ctx->mctrl.send_start_stop = 0;
    start(11, 240, 0);  // nothing scheduled, clock output off
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(engine.thread.wakeups(), 1u) << "woke while nothing was scheduled";
    EXPECT_EQ(engine.thread.target(), kNoCount);

    const uint64_t elapsed = count_at_ns(engine.thread.timeline(), drivers::steady_now_ns());
    clock_schedule(engine, 120);  // half 60, due 120: both long past
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, 5s, [this] { return wakes > 0; })) << "the schedule went unnoticed";
    }
    clock_stop(engine);
    EXPECT_EQ(ctx->rt.nearest_division, 1);
    // Raised at a count after the schedule, but the division keeps its own
    // due count as its start, so the grid stays.
    EXPECT_GE(engine.counters.clock_count, elapsed + 2);
    EXPECT_EQ(engine.counters.step_base, 120u);
    std::printf("the past due count was taken %lld counts after the schedule\n",
                static_cast<long long>(engine.counters.clock_count - elapsed));
}

// The foreground's own ticks, run when it is woken: each division still
// starts at its exact count, and the thread wakes about twice a division
// (the next half is slept toward while the tick runs), never per count.
TEST_F(RealClock, TicksFromTheForegroundKeepTheThreadAsleepBetweenDivisions) {
    ctx->mctrl.send_start_stop = 0;
    start(0, 240, 12);  // 24 PPQN: divisions of 125 ms, time enough for the foreground
    std::vector<uint32_t> bases;
    for (int seen = 0; bases.size() < 8;) {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(woken.wait_for(lock, 5s, [&] { return wakes > seen; })) << "no division became due";
        seen = wakes;
        bases.push_back(engine.counters.step_base);
        engine.counters.tick_pending = 0;
        clock_schedule(engine, 12);
    }
    clock_stop(engine);
    for (size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(bases[i], 12 * (i + 1)) << "division " << i;
    EXPECT_LE(engine.thread.wakeups(), 3 * bases.size() + 3);
    std::printf("%zu divisions, %llu wake-ups\n", bases.size(),
                static_cast<unsigned long long>(engine.thread.wakeups()));
}

TEST(CountTimeline, CountAtIsTheLastCountWhoseTimeHasCome) {
    const int64_t rates[] = {115200, 1152, 7, 57600};
    const uint64_t counts[] = {1, 2, 3, 1919, 1920, 1921, 1920ull * 86400 + 7};  // up to a day
    for (int64_t rate : rates) {
        CountTimeline t{kT0, kMinute, rate};
        EXPECT_EQ(count_at_ns(t, kT0 - 1), 0u);
        EXPECT_EQ(count_at_ns(t, kT0), 0u);
        for (uint64_t c : counts) {
            EXPECT_EQ(count_at_ns(t, count_time_ns(t, c)), c) << rate << " " << c;
            EXPECT_EQ(count_at_ns(t, count_time_ns(t, c) - 1), c - 1) << rate << " " << c;
        }
    }
}

// A tempo change while the thread sleeps toward a count far ahead: the count
// then being waited for keeps its time, not the last one handled, so counts
// already past are not put back into the future.
TEST(ClockThreadSkipping, TempoChangeAnchorsAtTheCountNowWaitedFor) {
    ClockThread thread;
    const CountTimeline before{drivers::steady_now_ns(), 1'000'000, 1};  // 1 ms a count
    thread.set_timeline(before);
    std::mutex mutex;
    std::vector<std::pair<uint64_t, int64_t>> handled;
    ASSERT_TRUE(thread.start(
        [&](uint64_t count, int64_t due_ns) {
            std::lock_guard lock(mutex);
            handled.emplace_back(count, due_ns);
        },
        [](uint64_t count) { return (count / 100 + 1) * 100; }));
    std::this_thread::sleep_for(250ms);
    const uint64_t from = count_at_ns(before, drivers::steady_now_ns());
    thread.retime(2'000'000, 1);  // 2 ms a count
    const uint64_t to = count_at_ns(before, drivers::steady_now_ns()) + 1;
    std::this_thread::sleep_for(300ms);
    thread.stop();
    const CountTimeline after = thread.timeline();

    ASSERT_GE(handled.size(), 3u);
    uint64_t anchor = 0;
    for (uint64_t c = from + 1; c <= to && anchor == 0; ++c)
        if (count_time_ns(after, c) == count_time_ns(before, c)) anchor = c;
    ASSERT_NE(anchor, 0u) << "no count between " << from << " and " << to << " kept its time";
    EXPECT_GT(anchor, 200u);
    EXPECT_EQ(count_time_ns(after, anchor + 1) - count_time_ns(after, anchor), 2'000'000);
    for (const auto& [count, due] : handled) {
        EXPECT_EQ(count % 100, 0u);
        EXPECT_EQ(due, count_time_ns(count < anchor ? before : after, count)) << count;
    }
    EXPECT_LE(thread.wakeups(), handled.size() + 2);
}

TEST(UserTimer, TicksAboutTwiceASecondOnTheBusyIndicatorsTimer) {
    RealtimeShared rt;
    ClockEngine engine{rt};
    EXPECT_EQ(user_timer_start(engine, [] {}), 0) << "started before the timer was configured";

    timer_configure(engine.timer, 18.2);
    timer_user_rate(engine.timer, 2.0);
    std::mutex mutex;
    std::condition_variable ticked;
    std::vector<int64_t> times;
    ASSERT_EQ(user_timer_start(engine,
                               [&] {
                                   std::lock_guard lock(mutex);
                                   times.push_back(drivers::steady_now_ns());
                                   ticked.notify_all();
                               }),
              1);
    CountTimeline timeline = engine.thread.timeline();
    {
        std::unique_lock lock(mutex);
        ticked.wait_for(lock, 5s, [&] { return times.size() >= 2; });
    }
    user_timer_stop(engine);
    EXPECT_EQ(timeline.period_num_ns, 54'919'000);  // the full count's period
    EXPECT_EQ(timeline.period_den, 1);
    ASSERT_GE(times.size(), 2u);
    EXPECT_GE(times[0], timeline.t0_ns + 9 * 54'919'000);  // every 9th count
    EXPECT_GE(times[1], timeline.t0_ns + 18 * 54'919'000);
    EXPECT_EQ(engine.timer.installed, 0);
    EXPECT_FALSE(engine.thread.running());
}

}  // namespace
}  // namespace kadenzo
