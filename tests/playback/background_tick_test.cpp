// The division producer: the clock thread plays every division itself at
// its time, whatever the page loop does, reading the document as the page
// loop last published it; the page loop sees the play position at its polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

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

    // Starts the pattern page's playback of `p`. The clock thread plays on
    // while the start returns, so what it sent is told apart by its time,
    // not by when the page loop looked: the sends of division 0 (the first
    // send's time) go into `first`, the later ones are left for take_sent.
    std::vector<Sent> start_and_take_first(int p) {
        std::vector<Sent> sent = start_pattern(p);
        if (sent.empty()) return sent;
        const auto later = std::find_if(sent.begin(), sent.end(),
                                        [&](const Sent& s) { return s.due_ns != sent.front().due_ns; });
        held_ = std::vector<Sent>(later, sent.end());
        sent.erase(later, sent.end());
        return sent;
    }
    // The sends after division 0 so far.
    std::vector<Sent> take_later() {
        std::vector<Sent> out = std::exchange(held_, {});
        for (const Sent& s : take_sent()) out.push_back(s);
        return out;
    }
    std::vector<Sent> held_;
};

TEST_F(ProducerThread, DivisionsPlayOnTheGridWhileThePageLoopIsBusy) {
    ctx->settings.tempo = 240;  // 120 PPQN: divisions of 62.5 ms
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    const auto first = start_and_take_first(2);
    ASSERT_EQ(notes_of(first), (Notes{on(9, 36, 127)}));
    // The page loop's view: the divisions played when the start last
    // looked (one, unless the clock thread was quicker than the start).
    const uint32_t played_at_start = pb->ticks_seen;
    const int shown = ctx->play.division;
    EXPECT_EQ(shown, static_cast<int>(played_at_start % 4));

    // Division 0's note on, then per division a note off and a note on.
    stay_busy_until(1 + 2 * 6);
    const auto sent = take_later();
    EXPECT_EQ(ctx->play.division, shown) << "the page loop's view moves only at its polls";
    poll_playback(*pb);
    EXPECT_GE(pb->ticks_seen, 7u) << "division 0 and the six after it";
    EXPECT_EQ(ctx->play.division, static_cast<int>(pb->ticks_seen % 4))
        << "the poll brings the producer's position over";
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
    start_and_take_first(2);
    // An edit in the middle of a long step: the producer plays the
    // snapshot and never waits for the step to end.
    add_note(2, 5, 1, 1);
    stay_busy_until(1 + 2 * 4);
    const Notes notes = notes_of(take_later());
    stop_playback(*pb);
    ASSERT_GE(notes.size(), 8u);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), on(9, 41, 127)), 0)
        << "an edit the page loop has not published yet was heard";
}

// A beat too short for one tick at 24 PPQN: its divisions, of 0 ticks,
// take a count each, on the clock thread too.
TEST_F(ProducerThread, DivisionsOfNoTicksPlayACountEach) {
    ctx->settings.timebase_index = 0;
    ctx->settings.tempo = 240;  // 96 counts a second
    ctx->patterns[2].tempo_scale = 99.999f;
    set_meter(2, 1, 4);
    ASSERT_EQ(ctx->patterns[2].division_ticks[0] + ctx->patterns[2].division_ticks[3], 0);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    const auto first = start_and_take_first(2);
    ASSERT_EQ(notes_of(first), (Notes{on(9, 36, 127)}));
    stay_busy_until(1 + 2 * 8);
    const auto sent = take_later();
    stop_playback(*pb);
    ASSERT_GE(sent.size(), 16u);
    const CountTimeline counts{first[0].due_ns, kNsPerMinute, 24 * 240};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(sent[i].due_ns, count_time_ns(counts, i / 2 + 1)) << i;
}

// The page loop publishes snapshot after snapshot while the clock thread
// plays divisions, for a second: the producer reads the snapshot it took
// at a division's start to the division's end, never one freed (or its
// memory taken by a newer copy) under it. Every line plays a note at every
// division and each snapshot gives every line one key, so a division whose
// note ons differ in key read a snapshot that changed under it; the
// sanitizer builds also report the read of a freed one.
TEST_F(ProducerThread, SnapshotsPublishedWhileADivisionPlaysStayWholeUnderIt) {
    ctx->settings.timebase_index = 11;  // 480 PPQN
    ctx->settings.tempo = 240;          // 1920 counts a second
    set_meter(0, 1, 16);                // divisions of 30 counts: 64 a second
    const auto set_keys = [&](int key) {
        for (PatternLine& line : ctx->patterns[0].lines) line.key = static_cast<int8_t>(key);
    };
    set_keys(60);
    for (int line = 0; line < kLineCount; ++line)
        for (int d = 0; d < 16; ++d) add_note(0, line, d, 1);
    start_pattern(0);
    const uint32_t first_tick = pb->ticks_seen;
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    for (int n = 0; pb->ticks_seen - first_tick < 64 && std::chrono::steady_clock::now() < give_up; ++n) {
        set_keys(61 + n % 8);
        publish_document(*pb);
        if (n % 8 == 0) poll_playback(*pb);
    }
    stop_playback(*pb);
    EXPECT_GE(pb->ticks_seen - first_tick, 64u);

    std::map<int64_t, std::set<int>> keys_by_division;
    for (const Sent& s : take_sent())
        if (s.bytes.size() == 3 && s.bytes[0] == 0x99 && s.bytes[2] != 0) keys_by_division[s.due_ns].insert(s.bytes[1]);
    EXPECT_GE(keys_by_division.size(), 64u);
    for (const auto& [due_ns, keys] : keys_by_division)
        EXPECT_EQ(keys.size(), 1u) << "the division at " << due_ns << " read " << keys.size() << " snapshots";
}

// A division played on a thread of its own, as the clock thread plays it,
// held up after it took its snapshot (where it asks the manager's clock)
// while the page loop publishes twice: the held snapshot is neither freed
// nor rewritten under the producer, and the newest one is heard from the
// next division on. Each snapshot moves every line's key, so a division
// that read a later copy is heard; a freed one is also reported by the
// sanitizer build.
TEST_F(Producer, SnapshotsPublishedWhileADivisionHoldsOneLeaveItWhole) {
    const auto set_keys = [&](int base) {
        for (int line = 0; line < kLineCount; ++line)
            ctx->patterns[0].lines[line].key = static_cast<int8_t>(base + line);
    };
    set_keys(40);
    for (int line = 0; line < kLineCount; ++line) {
        add_note(0, line, 1, 1);
        add_note(0, line, 2, 1);
    }
    start_pattern(0);
    ClockEngine& e = pb->engine;
    bool raised = false;
    for (int n = 0; n < 100000 && !raised; ++n)
        raised = clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
    ASSERT_TRUE(raised);

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, published = false, played = false;
    const std::thread::id page_loop = std::this_thread::get_id();
    rig_.on_clock = [&] {
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() == page_loop || holding) return;
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return published; });
    };
    std::thread producer([&] {
        run_tick(*pb, true);
        std::lock_guard lock(mutex);
        played = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding || played; });
    }
    for (int base : {60, 80}) {
        set_keys(base);
        publish_document(*pb);
    }
    {
        std::lock_guard lock(mutex);
        published = true;
    }
    changed.notify_all();
    producer.join();
    rig_.on_clock = nullptr;
    ASSERT_TRUE(holding) << "the producer never asked the clock while it played";

    Notes held, newest;
    for (int line = 0; line < kLineCount; ++line) {
        held.push_back(on(9, 40 + line, 127));
        newest.push_back(off(9, 40 + line));
        newest.push_back(on(9, 80 + line, 127));
    }
    EXPECT_EQ(notes_of(take_sent()), held) << "division 1 read another snapshot than the one it took";
    next_division();
    EXPECT_EQ(notes_of(take_sent()), newest);
    stop_playback(*pb);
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
