// The busy indicator in the program: paced by the clock engine's user tick at
// 2 Hz (18.2 Hz counted down by 9), given back with the timer set for the
// tempo again, and standing still while a playback holds the timer.
#include <gtest/gtest.h>

#include <chrono>

#include "program_test_util.h"
#include "toolkit/busy.h"
#include "toolkit/input.h"

namespace kadenzo {
namespace {

using test::ProgramTest;

TEST_F(ProgramTest, TheBusyIndicatorTicksOnTheUserTimerAndGivesItBack) {
    install_monitor_driver();
    ASSERT_EQ(start(), -1);
    ui::ProgramToolkit& tk = *program->tk;
    ClockEngine& engine = program->playback->engine;
    const double tempo_rate = engine.timer.timer_rate;

    ui::busy_show(tk, "Saving...");
    ASSERT_TRUE(tk.busy.timer_running);
    EXPECT_DOUBLE_EQ(engine.timer.timer_rate, kBiosTickRate);
    EXPECT_DOUBLE_EQ(engine.timer.user_rate, ui::kBusyTickRate);
    EXPECT_EQ(engine.timer.user_reload, 9u);
    EXPECT_TRUE(engine.thread.running());
    // The first tick comes about half a second after the start; a job polls.
    const auto start_time = std::chrono::steady_clock::now();
    const std::vector<uint8_t> shown = tk.kit.framebuffer().pixels();
    while (tk.kit.framebuffer().pixels() == shown &&
           std::chrono::steady_clock::now() - start_time < std::chrono::seconds(3)) {
        tk.platform.wait(50);
        ui::busy_poll(tk);
    }
    EXPECT_NE(tk.kit.framebuffer().pixels(), shown);

    EXPECT_EQ(ui::busy_hide(tk), 0);
    EXPECT_FALSE(engine.thread.running());
    EXPECT_DOUBLE_EQ(engine.timer.timer_rate, tempo_rate);  // ready for the next playback

    // A playback holding the timer keeps it: the box shows, nothing ticks.
    engine.timer.timer_running = 1;
    ui::busy_show(tk, "Saving...");
    EXPECT_FALSE(tk.busy.timer_running);
    EXPECT_DOUBLE_EQ(engine.timer.timer_rate, tempo_rate);
    EXPECT_EQ(ui::busy_hide(tk), 0);
    engine.timer.timer_running = 0;
}

}  // namespace
}  // namespace kadenzo
