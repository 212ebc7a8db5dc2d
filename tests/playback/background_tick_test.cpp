// The page loop's hold on the document: while the page loop waits for input
// the clock thread plays each division itself, so playback goes on even if
// the page loop is not scheduled again; while it holds on, the tick waits for
// its poll as before.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;
using namespace std::chrono_literals;

class ForegroundHold : public PlaybackTest {
protected:
    ForegroundHold() { hand_clock_ = false; }

    // The page loop asleep in its wait (it gives up its hold, as
    // ProgramPlatform::wait does), never polling, until `notes` note
    // messages were sent or two seconds passed.
    void wait_without_polling(std::size_t notes) {
        pb->foreground_mutex().unlock();
        const auto give_up = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < give_up) {
            std::size_t n = 0;
            for (const auto& c : rig_.last()->calls(drivers::DRV_SEND_3)) n += c.result == 1 ? 1 : 0;
            if (n >= notes) break;
            std::this_thread::sleep_for(5ms);
        }
        pb->foreground_mutex().lock();
    }
};

TEST_F(ForegroundHold, DivisionsPlayOnTheGridWhileThePageLoopWaitsWithoutPolling) {
    ctx->settings.tempo = 240;  // 120 PPQN: divisions of 62.5 ms
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    pb->hold_foreground();
    const auto first = start_pattern(2);
    ASSERT_EQ(notes_of(first), (Notes{on(9, 36, 127)}));

    // Division 0's note on, then per division a note off and a note on.
    wait_without_polling(1 + 2 * 6);
    const auto sent = take_sent();
    stop_playback(*pb);
    pb->release_foreground();

    ASSERT_GE(sent.size(), 12u) << "the divisions after the first were not played without the page loop";
    // Line by line: at the wrap line 0's note on comes before line 3's note off.
    const Notes expected{off(9, 36), on(9, 37, 127), off(9, 37), on(9, 38, 127), off(9, 38), on(9, 39, 127),
                         on(9, 36, 127), off(9, 39), off(9, 36), on(9, 37, 127), off(9, 37), on(9, 38, 127)};
    const Notes notes = notes_of(sent);
    EXPECT_EQ(Notes(notes.begin(), notes.begin() + 12), expected);
    // Every division at its ideal time: whole divisions after the first.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(sent[i].due_ns - first[0].due_ns, int64_t(i / 2 + 1) * 62'500'000) << i;
}

TEST_F(ForegroundHold, APageLoopThatHoldsOnPlaysTheTickAtItsNextPoll) {
    ctx->settings.tempo = 240;
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    pb->hold_foreground();
    start_pattern(2);
    // Busy in a step for less than a division: the clock thread finds the
    // hold taken and leaves the tick to the poll.
    std::this_thread::sleep_for(80ms);
    EXPECT_TRUE(notes_of(take_sent()).empty());
    EXPECT_EQ(pb->engine.counters.tick_pending, 1);
    poll_playback(*pb);
    EXPECT_EQ(notes_of(take_sent()), (Notes{off(9, 36), on(9, 37, 127)}));
    stop_playback(*pb);
    pb->release_foreground();
}

}  // namespace
}  // namespace kadenzo
