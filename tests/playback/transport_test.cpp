// Transport: starting and stopping on the pattern and score pages, queued
// patterns and the moment they take over, the score's ranges and loop,
// Start/Stop/clock bytes, the external clock, tempo, and what it asks the
// pages to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "engine/input_callback.h"
#include "engine/midi_input.h"
#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;

class Transport : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        // What the pages would draw, as text.
        pb->view.press_play = [this] { drawn.push_back("play"); };
        pb->view.pattern_button = [this](int p, PatternButtonLook look) {
            const char* names[] = {"normal", "current", "queued"};
            drawn.push_back("button " + std::to_string(p) + " " + names[static_cast<int>(look)]);
        };
        pb->view.show_pattern_number = [this](int p) { drawn.push_back("number " + std::to_string(p)); };
        pb->view.redraw_pattern_page = [this] { drawn.push_back("page"); };
        pb->view.tempo_control = [this] { drawn.push_back("tempo " + std::to_string(ctx->settings.tempo)); };
        pb->view.marker = [this](const MarkerSpot& s, bool draw) {
            drawn.push_back(std::string(draw ? "marker " : "erase ") + std::to_string(s.page) + "/" +
                            std::to_string(s.position));
        };
    }
    // A note on every division of a line, so each division shows who plays.
    void fill_line(int p, int line) {
        for (int d = 0; d < ctx->patterns[p].measure_divisions(); ++d) add_note(p, line, d, 1);
    }
    std::vector<std::string> take_drawn() { return std::exchange(drawn, {}); }
    std::vector<std::string> drawn;
};

TEST_F(Transport, QueuedPatternTakesOverAtTheChosenMoment) {
    struct Case {
        int16_t start_play_at;
        int first_division_of_new;  // divisions counted from the start of play
    };
    // Picked after division 5 has played (the middle of beat 2); the tick
    // decides at its end, so "the next division" is the one after division 6.
    const Case cases[] = {{0, 16}, {1, 8}, {2, 7}};
    fill_line(0, 0);
    fill_line(1, 1);
    for (const Case& c : cases) {
        ctx->play_settings.start_play_at = c.start_play_at;
        start_pattern(0);
        play_divisions(5);
        take_drawn();
        transport(*pb, TransportCommand::pick_pattern, 1);
        EXPECT_EQ(take_drawn(), std::vector<std::string>{"button 1 queued"});
        EXPECT_EQ(ctx->play.play_display & kDisplayQueued, kDisplayQueued);
        int first_new = -1;
        for (int d = 6; d <= 17 && first_new < 0; ++d) {
            const Notes notes = notes_of(play_divisions(1)[0]);
            if (std::find(notes.begin(), notes.end(), on(9, 37, 127)) != notes.end()) first_new = d;
        }
        EXPECT_EQ(first_new, c.first_division_of_new) << "start_play_at " << c.start_play_at;
        EXPECT_EQ(ctx->play.play_pattern, 1);
        EXPECT_EQ(ctx->play.play_display & kDisplayTakeOver, kDisplayTakeOver);
        // Until the page has seen the take-over, the new pattern is not restarted.
        play_divisions(3);
        EXPECT_EQ(ctx->play.division, 4) << "start_play_at " << c.start_play_at;
        transport(*pb, TransportCommand::play_stop);
        take_sent();
    }
}

// Counting by hand, a poll plays the division that fell due since the last
// one; what the page loop changed before that poll (a pattern queued to
// start at once) reaches the producer before that division, so the new
// pattern follows it directly.
TEST_F(Transport, APickReachesTheProducerBeforeTheDivisionPlayedAtThePoll) {
    ctx->play_settings.start_play_at = 2;
    fill_line(0, 0);
    fill_line(1, 1);
    start_pattern(0);
    play_divisions(2);
    transport(*pb, TransportCommand::pick_pattern, 1);  // in the page loop's play state only
    // The clock raises division 3 before the page loop polls again.
    ClockEngine& e = pb->engine;
    bool raised = false;
    for (int n = 0; n < 100000 && !raised; ++n)
        raised = clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
    ASSERT_TRUE(raised);
    poll_playback(*pb);
    EXPECT_EQ(notes_of(take_sent()), (Notes{off(9, 36), on(9, 36, 127)})) << "division 3 of pattern 0";
    EXPECT_EQ(ctx->play.play_pattern, 1) << "taken over at the end of division 3";
    const Notes next = notes_of(play_divisions(1)[0]);
    EXPECT_NE(std::find(next.begin(), next.end(), on(9, 37, 127)), next.end()) << "pattern 1 right after it";
    transport(*pb, TransportCommand::play_stop);
}

TEST_F(Transport, PickingPatterns) {
    // Stopped: the pick is made current at once.
    transport(*pb, TransportCommand::pick_pattern, 7);
    EXPECT_EQ(ctx->settings.current_pattern, 7);
    EXPECT_EQ(take_drawn(), (std::vector<std::string>{"button 0 normal", "number 7", "button 7 current", "page"}));
    transport(*pb, TransportCommand::pick_pattern, 7);
    EXPECT_TRUE(take_drawn().empty());

    // Playing: queued; the queued one again changes nothing; another replaces
    // it; the playing one clears the queue.
    start_pattern(7);
    take_drawn();
    transport(*pb, TransportCommand::pick_pattern, 3);
    transport(*pb, TransportCommand::pick_pattern, 3);
    EXPECT_EQ(take_drawn(), std::vector<std::string>{"button 3 queued"});
    transport(*pb, TransportCommand::pick_pattern, 4);
    EXPECT_EQ(take_drawn(), (std::vector<std::string>{"button 3 normal", "button 4 queued"}));
    EXPECT_EQ(ctx->play.queued_pattern, 4);
    transport(*pb, TransportCommand::pick_pattern, 7);
    EXPECT_EQ(take_drawn(), std::vector<std::string>{"button 4 normal"});
    EXPECT_EQ(ctx->play.queued_pattern, -1);
    EXPECT_EQ(ctx->play.play_display & kDisplayQueued, 0);
    EXPECT_EQ(ctx->settings.current_pattern, 7);

    // A stop with a pattern queued shows its button as not queued.
    transport(*pb, TransportCommand::pick_pattern, 9);
    take_drawn();
    transport(*pb, TransportCommand::play_stop);
    const auto d = take_drawn();
    EXPECT_EQ(d.back(), "button 9 normal");
    EXPECT_EQ(ctx->play.play_display, 0);
}

TEST_F(Transport, StartAndStopSendTheRealTimeBytesAndTheNotesOffSweep) {
    ctx->mctrl.send_start_stop = 1;
    ctx->mctrl.clock_ports = 0x0003;
    add_note(0, 2, 0, 8);
    add_note(0, 6, 1, 8);
    auto sent = start_pattern(0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Sent{{0xFA}, 0x0003, rig_.now_ns}));
    EXPECT_EQ(sent[1], (Sent{{0xF8}, 0x0003, rig_.now_ns})) << "one clock byte after Start";
    EXPECT_EQ(sent[2].bytes, on(9, 38, 127));
    play_divisions(2);
    take_drawn();
    transport(*pb, TransportCommand::play_stop);
    sent = take_sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>{0xFC});
    EXPECT_EQ(notes_of(sent), (Notes{off(9, 38), off(9, 42)}));
    EXPECT_EQ(take_drawn(), std::vector<std::string>{"play"}) << "no marker was drawn to erase";
    const ClockCounters& c = pb->engine.counters;
    EXPECT_EQ(c.clock_count + c.step_due + c.half_due + c.step_base + c.tick_pending, 0u);
    EXPECT_EQ(ctx->rt.playing, 0);
    for (int16_t due : ctx->play.off_due) EXPECT_EQ(due, -1);
}

// The end of a playback clears where it stood, a stop placed on a count
// and a raised tick included; the outgoing clock keeps its countdown,
// reload and ports until the next start sets them up from the settings of
// then.
TEST_F(Transport, TheEndClearsThePositionAndTheNextStartSetsUpTheClockOutput) {
    ctx->mctrl.send_start_stop = 1;
    ctx->mctrl.clock_ports = 0x0003;
    add_note(0, 0, 0, 1);
    start_pattern(0);
    play_divisions(1);
    ClockEngine& e = pb->engine;
    const ClockCounters& c = e.counters;
    clock_end_at(e, c.clock_count + 1000);
    bool raised = false;
    for (int n = 0; n < 1000 && !raised; ++n) raised = clock_interrupt(e, clock_count_time_ns(e, c.clock_count + 1));
    ASSERT_TRUE(raised) << "a tick raised and not yet played";
    const int16_t countdown = c.clock_out_countdown;
    ctx->mctrl.clock_ports = 0x0004;  // for the next playback
    transport(*pb, TransportCommand::play_stop);
    ASSERT_EQ(ctx->rt.playing, 0);
    const auto position = [&c] {
        return std::vector<uint32_t>{c.clock_count, c.step_base, c.half_due, c.step_due,
                                     static_cast<uint32_t>(c.tick_pending), c.stop_due,
                                     static_cast<uint32_t>(c.stop_reached)};
    };
    EXPECT_EQ(position(), std::vector<uint32_t>(7, 0));
    EXPECT_EQ(c.clock_out_countdown, countdown);
    EXPECT_EQ(c.clock_out_reload, 5) << "120 PPQN / 24";
    EXPECT_EQ(ctx->rt.clock_ports, 0x0003);

    ctx->settings.timebase_index = 0;  // 24 PPQN: a clock byte every count
    start_pattern(0);
    EXPECT_EQ(c.clock_count, 0u);
    EXPECT_EQ(c.stop_due + c.stop_reached + c.step_lead + c.tick_pending, 0u);
    EXPECT_EQ(c.clock_out_reload, 1);
    EXPECT_EQ(ctx->rt.clock_ports, 0x0004);
}

TEST_F(Transport, PlayNeedsADriverButTempoAndPicksDoNot) {
    ctx->drv.driver_ready = 0;
    transport(*pb, TransportCommand::play_stop);
    EXPECT_EQ(ctx->rt.playing, 0);
    transport(*pb, TransportCommand::tempo, 200);
    transport(*pb, TransportCommand::pick_pattern, 5);
    EXPECT_EQ(ctx->settings.tempo, 200);
    EXPECT_EQ(ctx->settings.current_pattern, 5);
    EXPECT_TRUE(take_sent().empty());
}

TEST_F(Transport, CommandsByPage) {
    using enum TransportCommand;
    struct Case {
        int16_t page;
        TransportCommand command;
        int value;
        bool tempo_changes;
    };
    const Case cases[] = {{0, tempo, 150, true}, {0, pick_pattern, 1, false}, {1, tempo, 150, true},
                          {1, pick_pattern, 5, false}, {2, tempo, 150, true}, {2, pick_pattern, 5, false},
                          {3, tempo, 150, false}, {3, pick_pattern, 5, false}};
    for (const Case& c : cases) {
        ctx->settings.current_page = c.page;
        ctx->settings.tempo = 100;
        ctx->settings.work_changed = 0;
        transport(*pb, c.command, c.value);
        const int command = static_cast<int>(c.command);
        EXPECT_EQ(ctx->settings.tempo, c.tempo_changes ? 150 : 100) << c.page << "/" << command;
        EXPECT_EQ(ctx->settings.work_changed, c.tempo_changes ? 1 : 0) << c.page << "/" << command;
    }
    EXPECT_EQ(ctx->settings.current_pattern, 1) << "pattern 1 is picked on the pattern page only";
}

TEST_F(Transport, ApplyTempoRetimesAndRedrawsTheControl) {
    transport(*pb, TransportCommand::tempo, 180);
    EXPECT_EQ(pb->engine.counts_per_minute, 120 * 180);
    EXPECT_EQ(take_drawn(), std::vector<std::string>{"tempo 180"});
    // The bar: (tempo - lowest) x inner / (highest - lowest), 120 PPQN 10..240.
    struct Case {
        int16_t tempo;
        int inner, length;
    };
    for (const Case& c : {Case{10, 100, 0}, Case{240, 100, 100}, Case{125, 100, 50}, Case{124, 100, 49}}) {
        ctx->settings.tempo = c.tempo;
        EXPECT_EQ(tempo_bar_length(ctx->settings, c.inner), c.length) << c.tempo;
    }
}

TEST_F(Transport, ScorePlayRanges) {
    ctx->settings.current_page = 1;
    ctx->score.measure_count = 100;
    for (int m = 0; m < 100; ++m) ctx->score.pat[m] = static_cast<int16_t>(m % 3);
    ctx->score.first_measure = 40;
    ctx->play_settings.section_start = 60;
    ctx->play_settings.section_end = 70;
    struct Case {
        int16_t mode, follow;
        int start, end, display_first;  // -1: no scroll asked
    };
    const Case cases[] = {
        {0, 1, 0, 99, 0},   {1, 1, 40, 99, -1}, {2, 1, 40, 67, -1},
        {3, 1, 60, 70, 60}, {3, 0, 60, 70, -1},
    };
    for (const Case& c : cases) {
        ctx->play_settings.play_range_mode = c.mode;
        ctx->play_settings.follow_play = c.follow;
        transport(*pb, TransportCommand::play_stop);
        EXPECT_EQ(ctx->play.range_start, c.start) << c.mode;
        EXPECT_EQ(ctx->play.range_end, c.end) << c.mode;
        EXPECT_EQ(ctx->play.current_measure, c.start) << c.mode;
        EXPECT_EQ(ctx->play.play_pattern, c.start % 3) << c.mode;
        const bool scrolls = (ctx->play.play_display & kDisplayScrollScore) != 0;
        EXPECT_EQ(scrolls, c.display_first != -1) << c.mode;
        if (scrolls) {
            EXPECT_EQ(ctx->play.display_first_measure, c.display_first) << c.mode;
        }
        transport(*pb, TransportCommand::play_stop);
        ASSERT_EQ(ctx->rt.playing, 0);
    }
}

TEST_F(Transport, ScoreMeasuresFollowEachOtherLoopAndEnd) {
    ctx->settings.current_page = 1;
    ctx->score.measure_count = 4;
    ctx->score.pat[0] = 2;
    ctx->score.pat[1] = -1;  // an empty measure inside the range
    ctx->score.pat[2] = 3;
    set_meter(2, 1, 2);
    add_note(2, 0, 0, 1);
    add_note(3, 1, 0, 1);
    struct Case {
        int16_t loop;
        int16_t measure;  // current_measure once measure 0 has ended
        int16_t stop_request;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 1}}) {
        ctx->play_settings.loop_play = c.loop;
        transport(*pb, TransportCommand::play_stop);
        take_sent();
        play_divisions(2);  // division 1 ends the measure; then the next tick
        EXPECT_EQ(ctx->play.current_measure, c.measure) << c.loop;
        EXPECT_EQ(ctx->play.stop_request, c.stop_request) << c.loop;
        EXPECT_EQ(ctx->play.play_pattern, c.loop ? 2 : -1) << c.loop;
        // The page stops the playback when it sees stop_request, or the user does.
        transport(*pb, TransportCommand::play_stop);
        EXPECT_EQ(ctx->rt.playing, 0);
    }
}

TEST_F(Transport, TheScoreViewFollowsThePlayPosition) {
    ctx->settings.current_page = 1;
    ctx->score.measure_count = 100;
    set_meter(0, 1, 1);  // one division per measure
    for (int m = 0; m < 100; ++m) ctx->score.pat[m] = 0;
    ctx->play_settings.section_start = 50;
    ctx->play_settings.section_end = 90;
    struct Case {
        int16_t mode;
        std::vector<int> scrolls;  // where the view was asked to move, in order
        int stops_after;           // last measure played, -1: still playing
    };
    // From 40: the 28th measure on moves the view on by 27; "...just Viewed"
    // never scrolls and ends after the 28 measures in view.
    const Case cases[] = {{1, {67}, -1}, {2, {}, 67}, {3, {50, 72}, -1}};  // 77 clamped to 100 - 28
    for (const Case& c : cases) {
        ctx->score.first_measure = 40;
        ctx->play_settings.play_range_mode = c.mode;
        std::vector<int> scrolls;
        auto page_looks = [&] {  // as the score page does: move the view, clear the bit
            if ((ctx->play.play_display & kDisplayScrollScore) == 0) return;
            scrolls.push_back(ctx->play.display_first_measure);
            ctx->score.first_measure = ctx->play.display_first_measure;
            ctx->play.play_display = static_cast<int16_t>(ctx->play.play_display & ~kDisplayScrollScore);
        };
        transport(*pb, TransportCommand::play_stop);
        page_looks();
        for (int n = 0; n < 30 && ctx->play.stop_request == 0; ++n) {
            play_divisions(1);
            page_looks();
        }
        EXPECT_EQ(scrolls, c.scrolls) << c.mode;
        EXPECT_EQ(ctx->play.stop_request ? ctx->play.current_measure - 1 : -1, c.stops_after) << c.mode;
        transport(*pb, TransportCommand::play_stop);
    }
}

TEST_F(Transport, AnEmptyFirstMeasureEndsThePlaybackAtTheFirstTick) {
    ctx->settings.current_page = 1;
    ctx->play_settings.program_sets_enabled = 1;
    ctx->score.pat[0] = -1;
    transport(*pb, TransportCommand::play_stop);
    EXPECT_EQ(ctx->play.stop_request, 1);
    EXPECT_TRUE(take_sent().empty()) << "no pattern data is used or sent";
}

TEST_F(Transport, BallAndMarker) {
    struct Case {
        int16_t ball_mode;
        std::vector<int> shown;  // divisions 1..8 that asked for the ball
    };
    const Case cases[] = {{2, {1, 2, 3, 4, 5, 6, 7, 8}}, {1, {4, 8}}, {0, {}}};
    for (const Case& c : cases) {
        ctx->settings.ball_mode = c.ball_mode;
        start_pattern(0);
        ctx->play.play_display = 0;
        std::vector<int> shown;
        for (int d = 1; d <= 8; ++d) {
            play_divisions(1);
            if (ctx->play.play_display & kDisplayPosition) {
                shown.push_back(ctx->play.display_division);
                draw_marker(*pb);
                EXPECT_EQ(ctx->play.play_display & kDisplayPosition, 0);
            }
        }
        EXPECT_EQ(shown, c.shown) << c.ball_mode;
        transport(*pb, TransportCommand::play_stop);
        // Each ball erased before the next is drawn; the stop erases the last.
        if (c.ball_mode == 1) {
            EXPECT_EQ(take_drawn(), (std::vector<std::string>{"play", "marker 0/4", "erase 0/4", "marker 0/8",
                                                              "play", "erase 0/8"}));
        }
        take_drawn();
    }
}

TEST_F(Transport, ExternalClockAt24PpqnPlaysTheSecondDivisionAfterTheSixthClock) {
    ctx->settings.timebase_index = 0;  // 24 PPQN: divisions of 6 counts
    ctx->settings.clock_source = 1;
    set_meter(0, 4, 4);
    add_note(0, 0, 1, 1);
    ASSERT_EQ(ctx->patterns[0].division_ticks[0], 6);
    ctx->mctrl.send_start_stop = 1;
    auto sent = start_pattern(0);
    ASSERT_EQ(sent.size(), 1u) << "Start, and no clock byte on the external clock";
    for (int n = 1; n <= 6; ++n) {
        std::thread input([&] { backend().deliver_input({0xF8}); });
        input.join();
        poll_playback(*pb);
        const Notes notes = notes_of(take_sent());
        EXPECT_EQ(notes, n < 6 ? Notes{} : Notes{on(9, 36, 127)}) << n;
    }
    EXPECT_EQ(pb->engine.counters.step_base, 6u);
    EXPECT_EQ(ctx->rt.nearest_division, 1) << "advanced at the half, 3";
}

TEST_F(Transport, ReceivedStartContinueAndStop) {
    struct Case {
        int16_t receive;
        uint8_t byte;
        bool playing_before, playing_after;
    };
    const Case cases[] = {
        {1, 0xFA, false, true}, {1, 0xFB, false, true}, {1, 0xFC, true, false},
        {1, 0xFA, true, true},  {1, 0xFC, false, false}, {0, 0xFA, false, false}, {0, 0xFC, true, true},
    };
    for (const Case& c : cases) {
        ctx->mctrl.receive_start_stop = 1;
        if (c.playing_before != (ctx->rt.playing != 0)) transport(*pb, TransportCommand::play_stop);
        ctx->mctrl.receive_start_stop = c.receive;
        ASSERT_TRUE(raw_data_push(ctx->rt, c.byte));
        ASSERT_TRUE(raw_data_push(ctx->rt, 0xFE));  // Active Sensing: dropped
        midi_input_poll(*pb);
        EXPECT_EQ(ctx->rt.playing != 0, c.playing_after) << std::hex << int(c.byte) << " receive " << c.receive;
        EXPECT_FALSE(xevent_waiting(ctx->mctrl));
    }
}

TEST_F(Transport, StartReceivedOnTheExternalClockThenClocksAdvanceIt) {
    ctx->settings.timebase_index = 0;
    ctx->settings.clock_source = 1;
    ctx->mctrl.receive_start_stop = 1;
    publish_input_settings(*ctx, ctx->rt);  // the page loop's copy, as at each poll
    set_meter(0, 4, 4);  // divisions of 6 counts
    add_note(0, 0, 1, 1);
    add_note(0, 1, 2, 1);
    int wakes = 0;
    pb->wake = [&wakes] { ++wakes; };
    // Start and six clocks back to back, before the page loop gets to the
    // Start: the clocks are not lost, and the input woke the page loop.
    std::thread input([&] {
        std::vector<uint8_t> burst{0xFA};
        burst.insert(burst.end(), 6, 0xF8);
        backend().deliver_input(burst);
    });
    input.join();
    EXPECT_GE(wakes, 1);
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 1);
    EXPECT_EQ(pb->engine.counters.clock_count, 6u);
    EXPECT_EQ(notes_of(take_sent()), Notes{on(9, 36, 127)}) << "division 1 played after the sixth clock";
    std::thread clocks([&] {
        for (int n = 0; n < 6; ++n) backend().deliver_input({0xF8});
        backend().deliver_input({0xFC});
    });
    clocks.join();
    EXPECT_EQ(pb->engine.counters.clock_count, 12u);
    EXPECT_EQ(pb->engine.counters.tick_pending, 1);
    poll_playback(*pb);
    EXPECT_EQ(notes_of(take_sent()), (Notes{off(9, 36), on(9, 37, 127)}));
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 0);
    EXPECT_EQ(ctx->rt.clocks_after_start, 0);
}

TEST_F(Transport, AStartThatStartsNothingLeavesNoClocksForLater) {
    ctx->settings.clock_source = 1;
    ctx->mctrl.receive_start_stop = 1;
    ctx->settings.current_page = 2;  // the librarian does not play on a Start
    std::thread input([&] { backend().deliver_input({0xFA, 0xF8, 0xF8}); });
    input.join();
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 0);
    start_pattern(0);  // started by hand: counts from nothing
    EXPECT_EQ(pb->engine.counters.clock_count, 0u);
}

// "Play" shows pressed only once playback has started or stopped, so its
// look never delays the first note or the note offs.
TEST_F(Transport, PlayLooksPressedAfterThePlaybackStartsAndStops) {
    add_note(0, 0, 0, 1);
    std::vector<std::size_t> sends_seen;
    pb->view.press_play = [&] { sends_seen.push_back(take_sent().size()); };
    start_pattern(0);
    transport(*pb, TransportCommand::play_stop);
    ASSERT_EQ(sends_seen.size(), 2u);
    EXPECT_GE(sends_seen[0], 1u) << "the first note went out before the pressed look";
    EXPECT_GE(sends_seen[1], 1u) << "and the note offs before the second";
}

TEST_F(Transport, OneClockBytePerTwentyCountsAt480Ppqn) {
    ctx->settings.timebase_index = 11;
    ctx->settings.tempo = 240;
    ctx->mctrl.send_start_stop = 1;
    ctx->mctrl.clock_ports = 0x0001;
    const int64_t t0 = rig_.now_ns;
    take_sent();
    start_pattern(0);
    for (int n = 0; n < 100; ++n) count();
    std::vector<int64_t> clock_due;
    for (const auto& call : rig_.last()->calls(drivers::DRV_SEND_BYTE))
        if (call.bytes == std::vector<uint8_t>{0xF8}) clock_due.push_back(call.due_ns);
    // 1920 counts a second: count n at t0 + n x 520833.33 ns.
    const std::vector<int64_t> expected = {t0, t0 + 10'416'666, t0 + 20'833'333, t0 + 31'250'000,
                                           t0 + 41'666'666, t0 + 52'083'333};
    EXPECT_EQ(clock_due, expected);
}

}  // namespace
}  // namespace kadenzo
