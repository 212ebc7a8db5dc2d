// Counting by hand: half and whole divisions, a late tick catching up, the
// outgoing MIDI clock, and the external clock with its own comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/context.h"
#include "engine/clock_engine.h"

namespace kadenzo {
namespace {

struct SentByte {
    uint8_t byte;
    uint16_t ports;
    int64_t due_ns;
    uint32_t count;  // clock_count when it was sent
};

class ClockCounting : public ::testing::Test {
protected:
    ClockCounting()
        : ctx(std::make_unique<Context>()),
          engine(ctx->rt, ClockLinks{[this](uint8_t byte, uint16_t ports, int64_t due_ns) {
                                sent.push_back({byte, ports, due_ns, engine.counters.clock_count});
                            },
                            [this] { ++wakes; }}) {
        ctx->rt.pattern_length = 16;
    }

    // Sets up a playback at the timebase `index` and plays "division 0".
    void start(int timebase_index, int16_t send_start_stop, int16_t first_length) {
        ctx->settings.timebase_index = static_cast<int16_t>(timebase_index);
        ctx->mctrl.send_start_stop = send_start_stop;
        clock_reset(engine, *ctx);
        clock_schedule(engine, first_length);
    }

    // The foreground's part of a tick: clear the flag, schedule the next division.
    void run_tick(int16_t length) {
        engine.counters.tick_pending = 0;
        clock_schedule(engine, length);
    }

    bool count() { return clock_interrupt(engine, 1000 * (engine.counters.clock_count + 1)); }

    std::unique_ptr<Context> ctx;
    std::vector<SentByte> sent;
    int wakes = 0;
    ClockEngine engine;
};

TEST_F(ClockCounting, HalfThenWholeDivisionAndTheNextSchedule) {
    start(4, 0, 6);  // half at 3, due at 6
    ClockCounters& c = engine.counters;
    EXPECT_EQ(c.half_due, 3u);
    EXPECT_EQ(c.step_due, 6u);

    // count: tick raised, nearest_division, half_due, step_due, step_base
    struct Row { bool raised; int16_t nearest; uint32_t half, step, base; };
    const Row rows[] = {
        {false, 0, 3, 6, 0}, {false, 0, 3, 6, 0}, {false, 1, 0, 6, 0},
        {false, 1, 0, 6, 0}, {false, 1, 0, 6, 0}, {true, 1, 0, 0, 6},
    };
    for (uint32_t n = 1; n <= 6; ++n) {
        const Row& r = rows[n - 1];
        EXPECT_EQ(count(), r.raised) << "count " << n;
        EXPECT_EQ(ctx->rt.nearest_division, r.nearest) << "count " << n;
        EXPECT_EQ(c.half_due, r.half) << "count " << n;
        EXPECT_EQ(c.step_due, r.step) << "count " << n;
        EXPECT_EQ(c.step_base, r.base) << "count " << n;
    }
    EXPECT_EQ(c.tick_pending, 1);
    EXPECT_EQ(wakes, 1);

    run_tick(5);  // an odd length: the half rounds down
    EXPECT_EQ(c.half_due, 8u);
    EXPECT_EQ(c.step_due, 11u);
    for (int n = 7; n <= 11; ++n) count();
    EXPECT_EQ(ctx->rt.nearest_division, 2);
    EXPECT_EQ(c.step_base, 11u);
    EXPECT_EQ(c.tick_pending, 1);
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ClockCounting, LateTickKeepsTheGrid) {
    start(4, 0, 6);
    for (int n = 1; n <= 6; ++n) count();
    ASSERT_EQ(engine.counters.tick_pending, 1);
    // The foreground is busy for 14 more counts: nothing moves.
    for (int n = 7; n <= 20; ++n) EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.step_base, 6u);
    EXPECT_EQ(wakes, 1);

    // The late tick schedules from where the division started: half 9 and
    // due 12 are already past, so they fire at the next two counts, but the
    // division starts at its own due count, 12, not at 22.
    run_tick(6);
    EXPECT_FALSE(count());  // 21: half
    EXPECT_TRUE(count());   // 22: due
    EXPECT_EQ(engine.counters.step_base, 12u);
    EXPECT_EQ(ctx->rt.nearest_division, 2);
    run_tick(14);  // the tick made up the time: half 19 passed, due 26 ahead
    EXPECT_FALSE(count());  // 23: half
    for (int n = 24; n <= 25; ++n) EXPECT_FALSE(count()) << n;
    EXPECT_TRUE(count());
    EXPECT_EQ(engine.counters.step_base, 26u);
}

// With a lead, the tick comes that many counts early (never before the
// half), but the division still starts at its due count.
TEST_F(ClockCounting, TickLeadRaisesEarlyButKeepsTheDivisionsStart) {
    engine.counts_per_minute = 60 * 1000;  // a count a millisecond
    struct Case {
        int64_t lead_ns;
        int16_t length;
        uint32_t raised_at;
    };
    const Case cases[] = {
        {0, 12, 12},          // no lead
        {3'000'000, 12, 9},   // three counts early
        {2'500'000, 12, 9},   // rounded up to whole counts
        {9'000'000, 12, 7},   // never before the half (6): the count after it
        {5'000'000, 1, 1},    // too short a division for any lead
    };
    for (const Case& c : cases) {
        engine.tick_lead_ns = c.lead_ns;
        start(4, 0, c.length);
        uint32_t n = 1;
        while (!count() && n < 100) ++n;
        EXPECT_EQ(n, c.raised_at) << c.lead_ns << " ns, length " << c.length;
        EXPECT_EQ(engine.counters.step_base, static_cast<uint32_t>(c.length));
        if (c.length > 1) {
            EXPECT_EQ(ctx->rt.nearest_division, 1) << "the half came first";
        }
        ctx->rt.nearest_division = 0;
    }
}

TEST_F(ClockCounting, NearestDivisionWrapsAtThePatternLength) {
    start(4, 0, 2);
    ctx->rt.nearest_division = 15;
    count();
    EXPECT_EQ(ctx->rt.nearest_division, 0);

    // A playback with no pattern (an empty score measure) has no divisions.
    ctx->rt.pattern_length = 0;
    ctx->rt.nearest_division = 0;
    engine.counters.half_due = engine.counters.clock_count + 1;
    count();
    EXPECT_EQ(ctx->rt.nearest_division, 0);
}

TEST_F(ClockCounting, NothingScheduledNothingDue) {
    start(4, 0, 0);
    engine.counters.half_due = 0;
    engine.counters.step_due = 0;
    for (int n = 1; n <= 50; ++n) EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.tick_pending, 0);
    EXPECT_EQ(engine.counters.clock_count, 50u);
}

struct ClockOutCase {
    const char* what;
    int timebase_index;
    int16_t send_start_stop;
    int counts;
    std::vector<uint32_t> sent_at;  // clock counts that sent a 0xF8
};

void PrintTo(const ClockOutCase& c, std::ostream* os) { *os << c.what; }

class ClockOut : public ClockCounting, public ::testing::WithParamInterface<ClockOutCase> {};

TEST_P(ClockOut, OneClockBytePerTwentyFourthOfABeat) {
    const ClockOutCase& c = GetParam();
    ctx->mctrl.clock_ports = 0x0005;
    start(c.timebase_index, c.send_start_stop, 10000);
    for (int n = 0; n < c.counts; ++n) count();
    std::vector<uint32_t> at;
    for (const SentByte& s : sent) {
        EXPECT_EQ(s.byte, 0xF8);
        EXPECT_EQ(s.ports, 0x0005);
        EXPECT_EQ(s.due_ns, 1000 * int64_t{s.count});  // placed at its count's time
        at.push_back(s.count);
    }
    EXPECT_EQ(at, c.sent_at);
}

std::vector<uint32_t> every(uint32_t step, uint32_t last) {
    std::vector<uint32_t> v;
    for (uint32_t n = step; n <= last; n += step) v.push_back(n);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockOut,
    ::testing::Values(ClockOutCase{"24 PPQN: every count", 0, 1, 48, every(1, 48)},
                      ClockOutCase{"480 PPQN: every 20 counts", 11, 1, 480, every(20, 480)},
                      ClockOutCase{"72 PPQN: every 3 counts", 2, 1, 30, every(3, 30)},
                      ClockOutCase{"480 PPQN, sending off", 11, 0, 480, {}}));

TEST_F(ClockCounting, ClockOutputSettingsAreTakenWhenPlaybackIsSetUp) {
    start(0, 0, 10000);
    ctx->mctrl.send_start_stop = 1;  // the timer thread never reads the document
    count();
    EXPECT_TRUE(sent.empty());
    clock_reset(engine, *ctx);
    count();
    EXPECT_EQ(sent.size(), 1u);
}

// The external clock: 24 PPQN, four divisions of 6 counts per beat.
class ExternalClock : public ClockCounting {
protected:
    ExternalClock() { start(0, 1, 6); }
    bool clock_in() { return external_clock_count(engine); }
};

TEST_F(ExternalClock, DivisionDueAfterTheSixthClock) {
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(clock_in()) << n;
    EXPECT_EQ(ctx->rt.nearest_division, 1);  // the half at 3
    EXPECT_TRUE(clock_in());
    EXPECT_EQ(engine.counters.step_base, 6u);
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(sent.empty()) << "no clock goes out on the external clock";
}

TEST_F(ExternalClock, FurtherClocksMoveTheStartUntilTheTickRuns) {
    for (int n = 1; n <= 6; ++n) clock_in();
    EXPECT_TRUE(clock_in());
    EXPECT_TRUE(clock_in());
    EXPECT_EQ(engine.counters.step_base, 8u);
    EXPECT_EQ(engine.counters.tick_pending, 1);
    run_tick(6);  // half 11, due 14 from the latest clock
    for (int n = 9; n <= 13; ++n) EXPECT_FALSE(clock_in()) << n;
    EXPECT_EQ(ctx->rt.nearest_division, 2);
    EXPECT_TRUE(clock_in());
    EXPECT_EQ(engine.counters.step_base, 14u);
}

TEST_F(ExternalClock, ComparesTheHalfExactlyAndTheDueWithoutItsNoneTest) {
    // A half that is already past never matches exactly, where the internal
    // clock takes it at the next count.
    engine.counters.clock_count = 20;
    engine.counters.half_due = 15;
    engine.counters.step_due = 30;
    EXPECT_FALSE(clock_in());
    EXPECT_EQ(engine.counters.half_due, 15u);
    EXPECT_EQ(ctx->rt.nearest_division, 0);
    EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.half_due, 0u);
    EXPECT_EQ(ctx->rt.nearest_division, 1);

    // Nothing scheduled: the internal clock waits, the external one fires.
    engine.counters.step_due = 0;
    EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.tick_pending, 0);
    EXPECT_TRUE(clock_in());
    EXPECT_EQ(engine.counters.step_base, 24u);
}

// The timer thread passes over the counts without work: clock_pass up to
// the count before the next one clock_counts_to_work names, then
// clock_interrupt there. Against a twin counted at every count, with the
// same ticks (some late), every effect must come at the same count.
struct SkipCase {
    const char* what;
    int timebase_index;
    int16_t send_start_stop;
    uint32_t first_count;  // clock_count at the start
    std::vector<int16_t> lengths;  // division lengths, used in turn
    std::vector<int> tick_delays;  // counts the foreground takes to run each tick, in turn
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.what; }

// What happened at which count: 0xF8 sent, the half reached, a tick raised.
struct Effect {
    uint32_t count;
    char what;
    int64_t due_ns;
    bool operator==(const Effect&) const = default;
};

class Twin {
public:
    explicit Twin(const SkipCase& c)
        : ctx(std::make_unique<Context>()),
          engine(ctx->rt, ClockLinks{[this](uint8_t, uint16_t, int64_t due_ns) { note('c', due_ns); }, {}}),
          lengths(c.lengths),
          delays(c.tick_delays) {
        ctx->rt.pattern_length = 16;
        ctx->settings.timebase_index = static_cast<int16_t>(c.timebase_index);
        ctx->mctrl.send_start_stop = c.send_start_stop;
        clock_reset(engine, *ctx);
        engine.counters.clock_count = c.first_count;
        engine.counters.step_base = c.first_count;
        clock_schedule(engine, lengths[0]);
    }

    // Counts to `last`, at every count or only at those with work.
    void run(uint32_t last, bool skipping) {
        while (static_cast<int32_t>(last - engine.counters.clock_count) > 0) {
            uint32_t next = engine.counters.clock_count + 1;
            if (skipping) {
                uint64_t ahead = clock_counts_to_work(engine);
                uint32_t until = std::min<uint64_t>(last - engine.counters.clock_count, tick_left());
                if (ahead == 0 || ahead > until) {
                    clock_pass(engine, engine.counters.clock_count + until);
                    after_count();
                    continue;
                }
                next = engine.counters.clock_count + static_cast<uint32_t>(ahead);
                clock_pass(engine, next - 1);
            }
            int16_t nearest = ctx->rt.nearest_division;
            if (clock_interrupt(engine, 1000 * int64_t{next})) note('t', engine.counters.step_base);
            if (ctx->rt.nearest_division != nearest) note('h', 0);
            after_count();
        }
    }

    std::vector<Effect> effects;

private:
    // Counts until the pending tick runs (unbounded when none is pending).
    uint64_t tick_left() const { return engine.counters.tick_pending ? tick_at - engine.counters.clock_count : ~0u; }

    void after_count() {
        ClockCounters& c = engine.counters;
        if (c.tick_pending && !tick_armed) {
            tick_armed = true;
            tick_at = c.clock_count + static_cast<uint32_t>(delays[ticks % delays.size()]);
        }
        if (!tick_armed || c.clock_count != tick_at) return;
        tick_armed = false;
        c.tick_pending = 0;
        clock_schedule(engine, lengths[++ticks % lengths.size()]);
    }

    void note(char what, int64_t value) { effects.push_back({engine.counters.clock_count, what, value}); }

    std::unique_ptr<Context> ctx;
    ClockEngine engine;
    std::vector<int16_t> lengths;
    std::vector<int> delays;
    size_t ticks = 0;
    bool tick_armed = false;
    uint32_t tick_at = 0;
};

class SkippingCounts : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippingCounts, SameEffectsAtTheSameCountsAsCountingEach) {
    const SkipCase& c = GetParam();
    Twin each(c), skipping(c);
    each.run(c.first_count + 3000, false);
    skipping.run(c.first_count + 3000, true);
    EXPECT_GT(each.effects.size(), 50u);
    ASSERT_EQ(skipping.effects.size(), each.effects.size());
    for (size_t i = 0; i < each.effects.size(); ++i) {
        const Effect &a = each.effects[i], &b = skipping.effects[i];
        ASSERT_TRUE(a == b) << i << ": " << a.what << " at " << a.count << " against " << b.what << " at "
                            << b.count;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkippingCounts,
    ::testing::Values(
        SkipCase{"480 PPQN, clock output off, ticks at once", 11, 0, 0, {120, 30, 7}, {0}},
        SkipCase{"480 PPQN, clock output on, odd lengths", 11, 1, 0, {121, 33, 1, 0, 2}, {0, 1}},
        SkipCase{"96 PPQN, late ticks past the half and the due", 6, 1, 0, {24, 12}, {0, 20, 3, 40}},
        SkipCase{"24 PPQN, every count sends", 0, 1, 0, {6, 3}, {0, 7}},
        SkipCase{"across 2^31", 11, 1, 0x7FFFFF00u, {120, 50}, {0, 2, 70}},
        SkipCase{"across 2^31, clock output off", 11, 0, 0x7FFFFF00u, {120, 50}, {0, 130}}));

TEST_F(ClockCounting, CountsCompareAsSigned32Bits) {
    // As the word-by-word comparison did: a count in the upper half of the
    // 32 bits is negative, so 2^31 does not reach 2^31 - 1 ...
    start(4, 0, 6);
    engine.counters.clock_count = 0x7FFFFFFF;
    engine.counters.half_due = 0;
    engine.counters.step_due = 0x7FFFFFFF;
    EXPECT_FALSE(count());
    // ... and a small count reaches a due count past 2^31.
    engine.counters.clock_count = 5;
    engine.counters.step_due = 0x80000010;
    EXPECT_TRUE(count());
}

}  // namespace
}  // namespace kadenzo
