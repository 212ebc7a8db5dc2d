// Counting by hand: half and whole divisions, a late tick catching up, the
// outgoing MIDI clock, and the external clock with its own comparisons.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/context.h"
#include "playback/clock_engine.h"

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
          engine(ClockLinks{[this](uint8_t byte, uint16_t ports, int64_t due_ns) {
                                sent.push_back({byte, ports, due_ns, engine.counters.clock_count});
                            },
                            [this] { ++wakes; }}) {
        ctx->play.pattern_length = 16;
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

    bool count() { return clock_interrupt(engine, ctx->play, 1000 * (engine.counters.clock_count + 1)); }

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
        EXPECT_EQ(ctx->play.nearest_division, r.nearest) << "count " << n;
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
    EXPECT_EQ(ctx->play.nearest_division, 2);
    EXPECT_EQ(c.step_base, 11u);
    EXPECT_EQ(c.tick_pending, 1);
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ClockCounting, LateTickCatchesUpWithoutSkippingADivision) {
    start(4, 0, 6);
    for (int n = 1; n <= 6; ++n) count();
    ASSERT_EQ(engine.counters.tick_pending, 1);
    // The foreground is busy for 14 more counts: nothing moves.
    for (int n = 7; n <= 20; ++n) EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.step_base, 6u);
    EXPECT_EQ(wakes, 1);

    // The late tick schedules from where the division started: half 9 and
    // due 12 are already past, so they fire at the next two counts, and
    // each later division again at the count after its half.
    run_tick(6);
    EXPECT_FALSE(count());  // 21: half
    EXPECT_TRUE(count());   // 22: due
    EXPECT_EQ(engine.counters.step_base, 22u);
    EXPECT_EQ(ctx->play.nearest_division, 2);
    run_tick(6);  // half 25, due 28: in time again
    for (int n = 23; n <= 27; ++n) EXPECT_FALSE(count()) << n;
    EXPECT_TRUE(count());
    EXPECT_EQ(engine.counters.step_base, 28u);
}

TEST_F(ClockCounting, NearestDivisionWrapsAtThePatternLength) {
    start(4, 0, 2);
    ctx->play.nearest_division = 15;
    count();
    EXPECT_EQ(ctx->play.nearest_division, 0);

    // A playback with no pattern (an empty score measure) has no divisions.
    ctx->play.pattern_length = 0;
    ctx->play.nearest_division = 0;
    engine.counters.half_due = engine.counters.clock_count + 1;
    count();
    EXPECT_EQ(ctx->play.nearest_division, 0);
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
    bool clock_in() { return external_clock_count(engine, ctx->play); }
};

TEST_F(ExternalClock, DivisionDueAfterTheSixthClock) {
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(clock_in()) << n;
    EXPECT_EQ(ctx->play.nearest_division, 1);  // the half at 3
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
    EXPECT_EQ(ctx->play.nearest_division, 2);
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
    EXPECT_EQ(ctx->play.nearest_division, 0);
    EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.half_due, 0u);
    EXPECT_EQ(ctx->play.nearest_division, 1);

    // Nothing scheduled: the internal clock waits, the external one fires.
    engine.counters.step_due = 0;
    EXPECT_FALSE(count());
    EXPECT_EQ(engine.counters.tick_pending, 0);
    EXPECT_TRUE(clock_in());
    EXPECT_EQ(engine.counters.step_base, 24u);
}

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
