// The playback tick against a recording driver, counted by hand: note offs
// across the pass, their order against note ons, solo and mute, auto fill,
// clamping, the metronome, the ideal time of every send, the program set.
#include <gtest/gtest.h>

#include "engine/clock_thread.h"
#include "engine/play_control.h"
#include "engine/playback_tick.h"
#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;

class Tick : public PlaybackTest {};

// The auto-fill sequence a playback's start forks off the page loop's
// generator: seeded with its next two numbers, the first the high 15 bits.
Lcg fork_of(Lcg& page_lcg) {
    const auto high = static_cast<uint32_t>(page_lcg.next());
    Lcg fill_lcg;
    fill_lcg.seed(high << 15 | static_cast<uint32_t>(page_lcg.next()));
    return fill_lcg;
}

TEST_F(Tick, NoteOffWrapsIntoTheNextPass) {
    add_note(0, 0, 15, 4);  // last division of 16, four long: off_due 19
    start_pattern(0);
    auto divisions = play_divisions(20);  // divisions 1..15, then 0..4 of the next pass
    for (int d = 1; d <= 20; ++d) {
        const Notes notes = notes_of(divisions[d - 1]);
        const int division = d % 16;
        if (division == 15) {
            EXPECT_EQ(notes, Notes{on(9, 36, 127)}) << d;
        } else if (d == 19) {
            EXPECT_EQ(notes, Notes{off(9, 36)}) << "division 3 of the next pass";
        } else {
            EXPECT_TRUE(notes.empty()) << d;
        }
    }
    EXPECT_EQ(ctx->play.off_due[0], -1);
}

TEST_F(Tick, NoteOffComesBeforeTheNextNoteOnInOneTick) {
    add_note(0, 3, 0, 2, 1);
    add_note(0, 3, 2, 2, 2);
    EXPECT_EQ(notes_of(start_pattern(0)), Notes{on(9, 39, 113)});
    auto divisions = play_divisions(2);
    EXPECT_TRUE(notes_of(divisions[0]).empty());
    EXPECT_EQ(notes_of(divisions[1]), (Notes{off(9, 39), on(9, 39, 99)}));
}

TEST_F(Tick, SoloConsumesOtherLinesSilently) {
    Pattern& p = ctx->patterns[0];
    p.solo_line = 5;
    p.lines[5].muted = 1;           // a soloed line sounds even when muted
    p.lines[4].fill_percent = 100;  // no fill drawn on a line that is not heard
    for (int line : {3, 5, 7}) {
        add_note(0, line, 0, 1);
        add_note(0, line, 1, 1);
    }
    EXPECT_EQ(notes_of(start_pattern(0)), Notes{on(9, 41, 127)});
    auto divisions = play_divisions(2);
    EXPECT_EQ(notes_of(divisions[0]), (Notes{off(9, 41), on(9, 41, 127)}));
    EXPECT_EQ(notes_of(divisions[1]), Notes{off(9, 41)});
    EXPECT_EQ(ctx->play.notes_done, 6) << "every note consumed, heard or not";
}

TEST_F(Tick, AutoFill) {
    struct Case {
        const char* what;
        int fill_percent;
        int16_t enabled;
        bool note_at_0_for_3;  // a note sounding over divisions 0..2
        std::vector<int> fill_divisions;
    };
    const Case cases[] = {
        {"100 %: a fill note on every division", 100, 1, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"0 %: never", 0, 1, false, {}},
        {"100 % but auto fill off", 100, 0, false, {}},
        {"never over a sounding note", 100, 1, true, {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release_pattern_notes(*ctx, 0);
        ctx->patterns[0].lines[2].fill_percent = static_cast<uint8_t>(c.fill_percent);
        ctx->patterns[0].lines[2].fill_loudness = 3;
        ctx->settings.auto_fill_enabled = c.enabled;
        if (c.note_at_0_for_3) add_note(0, 2, 0, 3, 0);
        std::vector<std::vector<Sent>> divisions{start_pattern(0)};
        for (auto& d : play_divisions(7)) divisions.push_back(d);
        // Divisions that started a fill note (loudness 3 = velocity 85); no
        // fill may start while the line still sounds.
        std::vector<int> fills;
        bool sounding = false;
        for (int d = 0; d < static_cast<int>(divisions.size()); ++d) {
            for (const auto& n : notes_of(divisions[d])) {
                if (n == on(9, 38, 85)) {
                    EXPECT_FALSE(sounding) << "a fill over a sounding note at " << d;
                    fills.push_back(d);
                }
                if (n[2] != 0) sounding = true;
                if (n == off(9, 38)) sounding = false;
            }
        }
        EXPECT_EQ(fills, c.fill_divisions);
        transport(*pb, TransportCommand::play_stop);  // stop
        take_sent();
    }
}

// Auto fill draws from a sequence of its own, forked from the page loop's
// generator as the playback starts; the page loop's numbers go on from the fork.
TEST_F(Tick, AutoFillDrawsFromASequenceForkedAtTheStart) {
    ctx->patterns[0].lines[0].fill_percent = 40;
    Lcg page_lcg;
    page_lcg.seed(ctx->lcg.state());
    Lcg expected_lcg = fork_of(page_lcg);
    std::vector<bool> expected, heard;
    for (int d = 0; d < 16; ++d) {
        // A fill never overlaps: each draw happens on a division with the line silent.
        expected.push_back(40 >= expected_lcg.next() % 100 + 1);
    }
    std::vector<std::vector<Sent>> divisions{start_pattern(0)};
    for (auto& d : play_divisions(15)) divisions.push_back(d);
    for (const auto& d : divisions) {
        bool started = false;
        for (const auto& n : notes_of(d)) started |= (n == on(9, 36, 71));
        heard.push_back(started);
    }
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(ctx->lcg.state(), page_lcg.state());
}

// The page loop draws between two exchanges with the producer (the busy
// indicator does while playing): no exchange undoes its draws, and the
// producer's fills go on as if it had drawn nothing. The next playback
// forks anew from where the page loop stands.
TEST_F(Tick, ThePageLoopsDrawsWhilePlayingAreNotUndone) {
    ctx->patterns[0].lines[0].fill_percent = 40;
    Lcg page_lcg;
    page_lcg.seed(ctx->lcg.state());
    // Whether each of 16 divisions starts a fill (one draw each, the line
    // silent at every draw), the page loop drawing before each exchange.
    const auto fills_heard = [&] {
        std::vector<std::vector<Sent>> divisions{start_pattern(0)};
        for (int d = 1; d < 16; ++d) {
            for (int draws = 0; draws < d % 3 + 1; ++draws) EXPECT_EQ(ctx->lcg.next(), page_lcg.next());
            divisions.push_back(play_divisions(1)[0]);  // polls: an exchange
            EXPECT_EQ(ctx->lcg.state(), page_lcg.state()) << "division " << d;
        }
        transport(*pb, TransportCommand::play_stop);
        std::vector<bool> heard;
        for (const auto& d : divisions) {
            bool started = false;
            for (const auto& n : notes_of(d)) started |= (n == on(9, 36, 71));
            heard.push_back(started);
        }
        return heard;
    };
    const auto fills_drawn = [](Lcg fill_lcg) {
        std::vector<bool> drawn;
        for (int d = 0; d < 16; ++d) drawn.push_back(40 >= fill_lcg.next() % 100 + 1);
        return drawn;
    };
    const std::vector<bool> first = fills_drawn(fork_of(page_lcg));
    EXPECT_EQ(fills_heard(), first);
    const std::vector<bool> second = fills_drawn(fork_of(page_lcg));
    EXPECT_EQ(fills_heard(), second);
    EXPECT_NE(first, second) << "both playbacks filled alike";
}

TEST_F(Tick, KeyAndVelocityAreClampedAndTheNoteOffUsesTheKeySent) {
    struct Case {
        int8_t key;
        int16_t transpose, loudness_offset;
        int key_sent, velocity_sent;
    };
    const Case cases[] = {
        {120, 12, 0, 127, 127}, {5, -12, 0, 0, 127}, {60, 0, 50, 60, 127}, {60, 0, -200, 60, 0}, {60, 3, -27, 63, 100},
    };
    for (const Case& c : cases) {
        release_pattern_notes(*ctx, 0);
        Pattern& p = ctx->patterns[0];
        p.lines[0].key = c.key;
        p.key_transpose = c.transpose;
        p.loudness_offset = c.loudness_offset;
        add_note(0, 0, 0, 1);
        EXPECT_EQ(notes_of(start_pattern(0)), Notes{on(9, c.key_sent, c.velocity_sent)}) << int(c.key);
        EXPECT_EQ(notes_of(play_divisions(1)[0]), Notes{off(9, c.key_sent)}) << int(c.key);
        transport(*pb, TransportCommand::play_stop);
        take_sent();
    }
}

TEST_F(Tick, NotesGoToTheLinePortsOfTheFirstEightOnly) {
    ctx->patterns[0].lines[0].port_mask = 0x0104;  // port 3 and port 9
    add_note(0, 0, 0, 1);
    auto sent = start_pattern(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ports, 0x04);
    sent = play_divisions(1)[0];
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ports, 0x04) << "the note off goes where the note went";
}

TEST_F(Tick, MetronomeClicksOnEveryBeatAndEndsADivisionLater) {
    ctx->metronome.metronome_on = 1;
    ctx->metronome.metronome_channel = 3;
    ctx->metronome.metronome_key = 76;
    ctx->metronome.metronome_velocity = 90;
    ctx->metronome.metronome_ports = 2;
    struct Case {
        int divisions_per_beat;
        std::vector<int> clicks, ends;  // divisions with the click's note on, its note off
    };
    const Case cases[] = {
        {4, {0, 4, 8, 12, 16}, {1, 5, 9, 13}},
        // One division per beat: each click is ended just before the next.
        {1, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        set_meter(0, 4, c.divisions_per_beat);
        std::vector<std::vector<Sent>> divisions{start_pattern(0)};
        for (auto& d : play_divisions(c.clicks.back())) divisions.push_back(d);
        std::vector<int> clicks, ends;
        for (int d = 0; d < static_cast<int>(divisions.size()); ++d) {
            for (const Sent& s : divisions[d]) {
                EXPECT_EQ(s.ports, 2);
                if (s.bytes == on(3, 76, 90)) clicks.push_back(d);
                if (s.bytes == off(3, 76)) ends.push_back(d);
            }
        }
        EXPECT_EQ(clicks, c.clicks) << c.divisions_per_beat;
        EXPECT_EQ(ends, c.ends) << c.divisions_per_beat;
        transport(*pb, TransportCommand::play_stop);
        EXPECT_EQ(notes_of(take_sent()), Notes{off(3, 76)}) << "the stop ends the last click";
    }
}

TEST_F(Tick, EverySendCarriesItsDivisionsIdealTime) {
    // 120 PPQN, swing 60 %: divisions of unequal length; a tempo change on
    // the way keeps the counts before it where they were.
    ctx->patterns[0].swing_index = 5;
    recompute_division_ticks(ctx->settings, ctx->patterns[0]);
    for (int line = 0; line < 3; ++line)
        for (int d = 0; d < 16; ++d) add_note(0, line, d, 1);
    const int64_t t0 = rig_.now_ns;
    auto sent = start_pattern(0);
    const auto& ticks = ctx->patterns[0].division_ticks;
    ASSERT_NE(ticks[0], ticks[3]) << "swing makes the lengths differ";

    int64_t counts = 0;
    int64_t base_ns = t0;           // time of the count the tempo was last set at
    int64_t base_counts = 0;
    int64_t per_minute = 120 * 60;  // counts a minute
    auto ideal = [&](int64_t c) { return base_ns + (c - base_counts) * kNsPerMinute / per_minute; };
    for (int d = 0; d < 24; ++d) {
        ASSERT_FALSE(sent.empty()) << d;
        for (const Sent& s : sent) EXPECT_EQ(s.due_ns, ideal(counts)) << "division " << d;
        counts += ticks[d % 16 % 4];
        if (d == 10) {
            // Between divisions: the count the clock stands at keeps its time.
            const int64_t now_count = pb->engine.counters.clock_count;
            base_ns = ideal(now_count);
            base_counts = now_count;
            per_minute = 120 * 125;  // a whole number of nanoseconds per count
            transport(*pb, TransportCommand::tempo, 125);
            take_sent();
        }
        sent = play_divisions(1)[0];
    }
}

// The page loop held up for whole divisions: those are skipped (their note
// offs still sent, their note ons dropped), the one under way plays at its
// own ideal time, and the ones after it stay on the grid.
TEST_F(Tick, DivisionsWhoseTimePassedDuringAStallAreSkipped) {
    set_meter(0, 4, 4);
    add_note(0, 0, 0, 3);  // its note off falls due in division 3, inside the stall
    add_note(0, 1, 2, 1);  // dropped
    add_note(0, 2, 5, 1);  // division 5 is under way when the tick finally runs
    add_note(0, 3, 6, 1);
    EXPECT_EQ(notes_of(start_pattern(0)), Notes{on(9, 36, 127)});
    const uint32_t length = static_cast<uint32_t>(ctx->patterns[0].division_ticks[0]);
    const auto ideal = [&](uint32_t division) { return clock_count_time_ns(pb->engine, division * length); };

    rig_.now_ns = ideal(5) + (ideal(6) - ideal(5)) / 2;  // stalled until the middle of division 5
    const std::vector<Sent> late = play_divisions(1)[0];
    ASSERT_EQ(late.size(), 2u) << ::testing::PrintToString(late);
    EXPECT_EQ(late[0], (Sent{off(9, 36), 0x0001, ideal(3)}));
    EXPECT_EQ(late[1], (Sent{on(9, 38, 127), 0x0001, ideal(5)}));
    EXPECT_EQ(ctx->play.division, 6);
    EXPECT_EQ(ctx->rt.nearest_division, 5) << "the division under way";

    rig_.now_ns = ideal(6);
    const std::vector<Sent> next = play_divisions(1)[0];
    EXPECT_EQ(next, (std::vector<Sent>{{off(9, 38), 0x0001, ideal(6)}, {on(9, 39, 127), 0x0001, ideal(6)}}));
    EXPECT_EQ(pb->engine.counters.step_base, 6 * length) << "the grid is kept";
}

TEST_F(Tick, ProgramSetOfEachNewPatternWhenEnabled) {
    ctx->play_settings.program_sets_enabled = 1;
    ctx->patterns[0].program_set[0] = {0x0003, 0xC9, 17};
    ctx->patterns[0].program_set[5] = {0x0001, 0xC2, 0};
    ctx->patterns[1].program_set[15] = {0x0002, 0xC4, 127};
    set_meter(0, 1, 2);
    auto sent = start_pattern(0);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Sent{{0xC9, 17}, 0x0003, rig_.now_ns}));
    EXPECT_EQ(sent[1], (Sent{{0xC2, 0}, 0x0001, rig_.now_ns}));
    EXPECT_TRUE(play_divisions(1)[0].empty()) << "the same pattern repeating sends no program set";
    transport(*pb, TransportCommand::pick_pattern, 1);  // queue pattern 1: it takes over at the end of the measure
    auto divisions = play_divisions(2);
    std::vector<Sent> changes;
    for (const auto& d : divisions)
        for (const Sent& s : d)
            if (s.bytes.size() == 2) changes.push_back(s);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].bytes, (std::vector<uint8_t>{0xC4, 127}));
    EXPECT_EQ(changes[0].ports, 0x0002);
}

TEST_F(Tick, PlayPatternOncePlaysOneMeasureAndPutsEverythingBack) {
    ctx->settings.current_page = 1;
    ctx->play_settings.play_range_mode = 3;
    ctx->mctrl.send_start_stop = 1;
    ctx->mctrl.clock_ports = 0x0001;
    set_meter(4, 2, 2);
    add_note(4, 0, 0, 1);
    add_note(4, 1, 3, 4);  // still sounding at the end: the sweep ends it
    int waits = 0;
    pb->wait_for_tick = [&] {
        ++waits;
        count();
    };
    // count() polls, and so runs the ticks itself; the loop takes what is left.
    play_pattern_once(*pb, 4);
    const Notes notes = notes_of(take_sent());
    EXPECT_EQ(notes, (Notes{on(9, 36, 127), off(9, 36), on(9, 37, 127), off(9, 37)}));
    EXPECT_EQ(ctx->rt.playing, 0);
    EXPECT_EQ(ctx->play_settings.play_range_mode, 3);
    EXPECT_EQ(ctx->play.play_display, 0);
    EXPECT_EQ(ctx->play.off_due[1], -1);
    EXPECT_GT(waits, 0);
    auto bytes = rig_.last()->calls(drivers::DRV_SEND_BYTE);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.front().bytes, std::vector<uint8_t>{0xFA});
    EXPECT_EQ(bytes.back().bytes, std::vector<uint8_t>{0xFC});

    ctx->drv.driver_ready = 0;  // no driver: nothing at all
    play_pattern_once(*pb, 4);
    EXPECT_TRUE(take_sent().empty());
}

// The real timer thread: the clock wakes play_pattern_once's wait, and every
// division's ideal time is the time of a whole count after the first.
class TimerThreadTick : public PlaybackTest {
protected:
    TimerThreadTick() { hand_clock_ = false; }
};

TEST_F(TimerThreadTick, PlayPatternOnceOnTheTimerThread) {
    ctx->settings.tempo = 240;  // 120 PPQN: 480 counts a second, divisions of 62.5 ms
    set_meter(2, 1, 4);
    for (int d = 0; d < 4; ++d) add_note(2, d, d, 1);
    play_pattern_once(*pb, 2);
    const auto sent = take_sent();
    EXPECT_EQ(notes_of(sent), (Notes{on(9, 36, 127), off(9, 36), on(9, 37, 127), off(9, 37), on(9, 38, 127),
                                     off(9, 38), on(9, 39, 127), off(9, 39)}));
    EXPECT_FALSE(pb->engine.thread.running());
    const CountTimeline counts{sent[0].due_ns, kNsPerMinute, 120 * 240};
    int64_t last_count = 0;
    for (std::size_t i = 1; i + 2 < sent.size(); i += 2) {  // a note off and a note on each; then the stop's sweep
        // A division late by more than its length starts from the count that
        // played it, so only "a whole count, at least 30 later" is certain.
        const int64_t n = (sent[i].due_ns - sent[0].due_ns) * 480 / 1'000'000'000;
        EXPECT_EQ(count_time_ns(counts, static_cast<uint64_t>(n)), sent[i].due_ns) << i;
        EXPECT_EQ(sent[i + 1].due_ns, sent[i].due_ns) << "one division, one time";
        EXPECT_GE(n - last_count, 30) << i;
        last_count = n;
    }
}

}  // namespace
}  // namespace kadenzo
