// The division producer: the clock thread plays every division itself at
// its time, whatever the page loop does, reading the document as the page
// loop last published it; the page loop sees the play position at its polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;
using namespace std::chrono_literals;

class Producer : public PlaybackTest {
protected:
    // The page loop busy in one long step: it neither polls nor waits,
    // until `notes` note messages were sent or two seconds passed.
    void stay_busy_until(std::size_t notes) {
        const auto give_up = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < give_up) {
            std::size_t n = 0;
            for (const auto& c : rig_.last()->calls(drivers::DRV_SEND_3)) n += c.result == 1 ? 1 : 0;
            if (n >= notes) break;
            std::this_thread::sleep_for(5ms);
        }
    }
};

class ProducerThread : public Producer {
protected:
    ProducerThread() { hand_clock_ = false; }
};

TEST_F(ProducerThread, DivisionsPlayOnTheGridWhileThePageLoopIsBusy) {
    ctx->settings.tempo = 240;  // 120 PPQN: divisions of 62.5 ms
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    const auto first = start_pattern(2);
    ASSERT_EQ(notes_of(first), (Notes{on(9, 36, 127)}));

    // Division 0's note on, then per division a note off and a note on.
    stay_busy_until(1 + 2 * 6);
    const auto sent = take_sent();
    EXPECT_EQ(ctx->play.division, 1) << "the page loop's view moves only at its polls";
    poll_playback(*pb);
    EXPECT_GE(ctx->play.division, 2) << "the poll brings the producer's position over";
    stop_playback(*pb);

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

TEST_F(ProducerThread, AnEditMadeInALongStepIsNotHeardBeforeThePageLoopPublishesIt) {
    ctx->settings.tempo = 240;
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    start_pattern(2);
    // An edit in the middle of a long step: the producer plays the
    // snapshot and never waits for the step to end.
    add_note(2, 5, 1, 1);
    stay_busy_until(1 + 2 * 4);
    const Notes notes = notes_of(take_sent());
    stop_playback(*pb);
    ASSERT_GE(notes.size(), 8u);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), on(9, 41, 127)), 0)
        << "an edit the page loop has not published yet was heard";
}

TEST_F(Producer, AnEditIsHeardFromTheFirstDivisionAfterThePollThatPublishedIt) {
    set_meter(0, 1, 4);
    add_note(0, 0, 0, 1);
    start_pattern(0);
    // The clock thread's part by hand: count up to the next division and
    // play it as the clock thread does, with no poll in between.
    auto play_next_without_poll = [&] {
        ClockEngine& e = pb->engine;
        for (int n = 0; n < 100000; ++n)
            if (clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1))) break;
        run_tick(*pb, true);
        return notes_of(take_sent());
    };
    add_note(0, 1, 1, 1);  // at division 1, not yet published
    EXPECT_EQ(play_next_without_poll(), (Notes{off(9, 36)}));
    add_note(0, 2, 3, 1);
    poll_playback(*pb);  // publishes it
    EXPECT_TRUE(play_next_without_poll().empty());
    EXPECT_EQ(play_next_without_poll(), (Notes{on(9, 38, 127)}));
    // A deleted note is no longer heard either, and the cursor keeps its place.
    release_pattern_notes(*ctx, 0);
    poll_playback(*pb);
    EXPECT_EQ(play_next_without_poll(), (Notes{off(9, 38)})) << "division 0 of the next pass";
    stop_playback(*pb);
}

}  // namespace
}  // namespace kadenzo
