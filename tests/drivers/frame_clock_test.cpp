// The sound-card synthesizer's frame clock: exact on a steady callback pace,
// smoothing callback jitter, following a fast sound card, and set afresh
// after a stall.
#include "drivers/synth/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace kadenzo::drivers {
namespace {

constexpr int RATE = 48000;
constexpr int BLOCK = 256;
constexpr int64_t BLOCK_NS = 5'333'333;  // 256 frames at 48 kHz
constexpr int64_t T0 = 1'000'000'000;

// Runs `blocks` callbacks; the callback for block k comes at start_ns plus
// k blocks of the card's own pace (`ppm` fast or slow) plus `jitter_ns`(k).
template <typename Jitter>
void run(FrameClock& clock, int64_t first_block, int blocks, int64_t start_ns, int ppm,
         Jitter jitter_ns) {
    for (int k = 0; k < blocks; ++k) {
        int64_t ideal = start_ns + (int64_t{k} * BLOCK_NS * (1'000'000 - ppm)) / 1'000'000;
        clock.block_started((first_block + k) * BLOCK, ideal + jitter_ns(k));
    }
}

TEST(FrameClock, SteadyPaceIsExact) {
    FrameClock clock(RATE, BLOCK_NS);
    clock.start(T0);
    run(clock, 0, 1000, T0, 0, [](int) { return 0; });
    EXPECT_EQ(clock.frame_at(T0 + 2'000'000'000), 96000);
    EXPECT_EQ(clock.frame_at(T0 + 20'833), 1);
}

TEST(FrameClock, SmoothsJitterAndFollowsAFastCard) {
    FrameClock clock(RATE, BLOCK_NS);
    clock.start(T0);
    std::minstd_rand random(12345);
    // Callbacks up to 2 ms late, a card 500 ppm fast, for a minute.
    const int blocks = 60 * RATE / BLOCK;
    run(clock, 0, blocks, T0, 500, [&](int) { return int64_t(random() % 2'000'000); });
    int64_t now = T0 + (int64_t{blocks} * BLOCK_NS * (1'000'000 - 500)) / 1'000'000;
    // The clock follows the callbacks' mean lateness (1 ms, a constant
    // latency); what is left of the jitter and the drift is a few frames,
    // where 500 ppm unfollowed would be 1440 after a minute.
    int64_t mean_late = RATE / 1000;
    int64_t error = clock.frame_at(now) - (int64_t{blocks} * BLOCK - mean_late);
    EXPECT_LE(std::abs(error), RATE / 4000) << "frames off after a minute";
}

TEST(FrameClock, StallSetsTheClockAfresh) {
    FrameClock clock(RATE, BLOCK_NS);
    clock.start(T0);
    run(clock, 0, 100, T0, 0, [](int) { return 0; });
    // The card stopped for 300 ms; the next block plays from then on.
    int64_t resumed = T0 + 100 * BLOCK_NS + 300'000'000;
    clock.block_started(100 * BLOCK, resumed);
    EXPECT_EQ(clock.frame_at(resumed), 100 * BLOCK);
    EXPECT_EQ(clock.frame_at(resumed + 1'000'000'000), 100 * BLOCK + RATE);
}

}  // namespace
}  // namespace kadenzo::drivers
