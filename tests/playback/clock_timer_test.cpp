// The fast-timer figures: divisor, period, time-of-day and user countdowns,
// drift, the rates the timer ignores, and the rate of each tempo.
#include "engine/clock_timer.h"

#include <gtest/gtest.h>

#include "model/context.h"
#include "engine/clock_engine.h"

namespace kadenzo {
namespace {

struct TimerCase {
    const char* what;
    double rate;
    double user_rate;
    uint16_t divisor;
    double period;
    uint16_t bios_countdown;
    uint32_t user_countdown;
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.what; }

class TimerFigures : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerFigures, MatchTheWorkedValues) {
    const TimerCase& c = GetParam();
    TimerState timer;
    ASSERT_EQ(timer_configure(timer, c.rate), 1);
    timer_user_rate(timer, c.user_rate);
    EXPECT_EQ(timer.pit_divisor, c.divisor);
    EXPECT_NEAR(timer.period, c.period, 5e-8);
    EXPECT_EQ(timer.bios_countdown, c.bios_countdown);
    EXPECT_EQ(timer.bios_reload, c.bios_countdown);
    EXPECT_EQ(timer.user_countdown, c.user_countdown);
    EXPECT_EQ(timer.user_reload, c.user_countdown);
    EXPECT_DOUBLE_EQ(timer.user_rate, c.user_rate);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimerFigures,
    ::testing::Values(
        // Tempo 60 at 120 PPQN; the user tick at every fast count.
        TimerCase{"120 Hz", 120.0, 120.0, 9943, 0.0083332, 6, 1},
        // The busy indicator: 65559 loses its high bits, so the full count runs.
        TimerCase{"18.2 Hz with a 2 Hz user tick", 18.2, 2.0, 0, 0.054919, 1, 9},
        TimerCase{"18.3 Hz keeps its divisor", 18.3, 18.3, 65200, 0.0546441, 1, 1},
        // The highest rate: 480 PPQN at 240 beats per minute.
        TimerCase{"1920 Hz", 1920.0, 1920.0, 621, 0.00052046, 105, 1}));

TEST(TimerConfigure, IgnoresRatesBelowTheTimeOfDayRate) {
    TimerState timer;
    ASSERT_EQ(timer_configure(timer, 120.0), 1);
    TimerState before = timer;
    EXPECT_EQ(timer_configure(timer, 18.0), 0);
    EXPECT_EQ(timer.timer_rate, before.timer_rate);
    EXPECT_EQ(timer.pit_divisor, before.pit_divisor);
    EXPECT_EQ(timer.period, before.period);
    EXPECT_EQ(timer.bios_reload, before.bios_reload);
    EXPECT_EQ(timer.user_reload, before.user_reload);
}

TEST(TimerConfigure, ConfiguresAUserTickAtTheTimeOfDayRate) {
    TimerState timer;
    timer_configure(timer, 120.0);
    EXPECT_DOUBLE_EQ(timer.user_rate, 18.2);
    EXPECT_EQ(timer.user_reload, 6u);  // trunc(0.0549 / 0.0083332)
}

TEST(TimerUserRate, IgnoresRatesAboveTheFastRateAndNone) {
    TimerState timer;
    timer_user_rate(timer, 2.0);  // nothing configured yet
    EXPECT_EQ(timer.user_reload, 0u);
    timer_configure(timer, 18.2);
    timer_user_rate(timer, 2.0);
    timer_user_rate(timer, 50.0);
    timer_user_rate(timer, 0.0);
    EXPECT_EQ(timer.user_reload, 9u);
    EXPECT_DOUBLE_EQ(timer.user_rate, 2.0);
}

TEST(TimerUserRate, CountIsAtLeastOne) {
    // A period that rounding left a hair longer than the user period.
    TimerState timer;
    timer.timer_rate = 100.0;
    timer.period = 0.0100001;
    timer_user_rate(timer, 100.0);
    EXPECT_EQ(timer.user_countdown, 1u);
    EXPECT_EQ(timer.user_reload, 1u);
}

TEST(TimerInstall, RefusedBeforeAnyConfiguration) {
    TimerState timer;
    EXPECT_EQ(timer_install(timer), 0);
    EXPECT_EQ(timer.installed, 0);
    EXPECT_EQ(timer.drift, 0.0);
    timer_configure(timer, 18.0);  // ignored: still nothing configured
    EXPECT_EQ(timer_install(timer), 0);
}

TEST(TimerInstall, ComputesTheDriftOfTheProgramTick) {
    TimerState timer;
    timer_configure(timer, 120.0);
    ASSERT_EQ(timer_install(timer), 1);
    EXPECT_EQ(timer.installed, 1);
    // Six counts of 8333.2 us make a tick of 49999 us instead of 54925.
    EXPECT_NEAR(timer.drift, (49999.0 - 54925.0) / 54925.0, 1e-9);
    EXPECT_NEAR(timer.drift, -0.0897, 5e-5);
    timer_remove(timer);
    EXPECT_EQ(timer.installed, 0);
}

TEST(ClockRate, IsPpqnTimesTempoOverSixty) {
    Settings settings;
    settings.tempo = 60;
    settings.timebase_index = 4;
    EXPECT_DOUBLE_EQ(clock_rate(settings), 120.0);
    settings.tempo = 240;
    settings.timebase_index = 11;
    EXPECT_DOUBLE_EQ(clock_rate(settings), 1920.0);
    settings.tempo = 48;
    settings.timebase_index = 0;
    EXPECT_DOUBLE_EQ(clock_rate(settings), 19.2);
}

TEST(ClockInit, ConfiguresForTheDocumentTempo) {
    auto ctx = std::make_unique<Context>();
    ctx->settings.tempo = 60;
    ctx->settings.timebase_index = 4;
    ClockEngine engine{ctx->rt};
    clock_init(engine, *ctx);
    EXPECT_EQ(engine.timer.configured, 1);
    EXPECT_DOUBLE_EQ(engine.timer.timer_rate, 120.0);
    EXPECT_EQ(engine.timer.pit_divisor, 9943);
    EXPECT_EQ(engine.timer.user_reload, 1u);  // playback's tick at every count
    EXPECT_EQ(engine.counts_per_minute, 120 * 60);
    EXPECT_EQ(engine.timer.timer_running, 0);
}

TEST(ClockStart, RefusedWhenNoRateWasEverAccepted) {
    auto ctx = std::make_unique<Context>();
    ctx->settings.tempo = 5;  // 2 Hz at 24 PPQN: below every tempo limit
    ctx->settings.timebase_index = 0;
    ClockEngine engine{ctx->rt};
    clock_init(engine, *ctx);
    EXPECT_EQ(engine.timer.configured, 0);
    int ticks = 0;
    EXPECT_EQ(clock_start(engine, *ctx, [&] { ++ticks; }), 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(engine.timer.timer_running, 0);
    EXPECT_FALSE(engine.thread.running());
}

}  // namespace
}  // namespace kadenzo
