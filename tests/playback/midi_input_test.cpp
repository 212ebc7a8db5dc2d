// MIDI input: the running-status parser, real-time recording into the
// pattern on screen, and external control of play, pattern and tempo, fed
// through the raw input ring as the input callback fills it.
#include <gtest/gtest.h>

#include <thread>

#include "engine/input_callback.h"
#include "engine/midi_input.h"
#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Bytes = std::vector<uint8_t>;
using Events = std::vector<MidiEvent>;

// Each test feeds bytes either straight into the parser or through the raw input ring, and then
// checks the events, notes, pattern or tempo that result.
class MidiInput : public PlaybackTest {
protected:
    // Bytes go to midi_parse directly, without the raw ring. Every complete event is then popped
    // in arrival order, including any left in the queue by an earlier call.
    Events parse(const Bytes& bytes) {
        for (uint8_t b : bytes) midi_parse(ctx->mctrl, b);
        Events out;
        for (MidiEvent e; xevent_pop(ctx->mctrl, e);) out.push_back(e);
        return out;
    }
    // Bytes arriving as the input callback stores them, then the page's poll.
    // The bytes arrive now (stamped as the input callback stamps them) and
    // the page loop takes them.
    void receive(const Bytes& bytes) {
        // Each byte is stamped with the nearest_division current at this moment, as the input
        // callback does. If the ring refuses a byte, the ASSERT returns from the helper before the
        // poll.
        for (uint8_t b : bytes) ASSERT_TRUE(raw_data_push(ctx->rt, b, ctx->rt.nearest_division));
        midi_input_poll(*pb);
    }
};

// In the first case, 38 0 reuses status 0x90 and so becomes a note on with velocity 0. The bytes
// from 0xF0 to 0xF7 give no event. Then 40 64 still use the running status 0x90.
TEST_F(MidiInput, ParserWithRunningStatus) {
    struct Case {
        const char* what;
        Bytes bytes;
        Events events;
    };
    const Case cases[] = {
        {"running status, velocity 0 note offs, System Exclusive in between",
         {0x90, 36, 100, 38, 0, 0xF0, 1, 2, 0x90, 3, 0xF7, 40, 64},
         {{0x90, 36, 100}, {0x90, 38, 0}, {0x90, 40, 64}}},
        {"one data byte: program change and channel pressure",
         {0xC9, 5, 6, 0xD0, 7},
         {{0xC9, 5, 0}, {0xC9, 6, 0}, {0xD0, 7, 0}}},
        {"control change and pitch bend", {0xB2, 7, 100, 8, 1, 0xE0, 0, 64}, {{0xB2, 7, 100}, {0xB2, 8, 1}, {0xE0, 0, 64}}},
        {"a status without data is an event at once", {0xF6, 0xF6}, {{0xF6, 0, 0}, {0xF6, 0, 0}}},
        {"data before any status byte: status 0", {10, 20}, {{0, 10, 20}}},
        {"an unfinished message waits", {0x80, 60}, {}},
    };
    // Clearing both fields lets each case start with no status byte. Without this, an unfinished
    // message or the running status from one case would carry into the next.
    for (const Case& c : cases) {
        ctx->mctrl.parse_state = 0;
        ctx->mctrl.running_status = 0;
        EXPECT_EQ(parse(c.bytes), c.events) << c.what;
    }
}

// 0xF6 completes an event by itself, so 1100 of them overfill the queue. Only kEventQueueSize - 1
// come out: it holds one fewer than its size.
TEST_F(MidiInput, AFullEventQueueKeepsWhatItHolds) {
    for (int i = 0; i < 1100; ++i) midi_parse(ctx->mctrl, 0xF6);
    int n = 0;
    for (MidiEvent e; xevent_pop(ctx->mctrl, e);) ++n;
    EXPECT_EQ(n, kEventQueueSize - 1);
}

// The nearest table index wins, and ties go to the lower index. For example, 106 is 7 from 113
// (index 1) and 7 from 99 (index 2), so it gives 1. Likewise 64 lies between 71 and 57 and gives
// 4.
TEST_F(MidiInput, LoudnessNearestToTheVelocity) {
    // Default table 127, 113, 99, ... 1 (steps of 14).
    const std::pair<int, int> cases[] = {{100, 2}, {127, 0}, {120, 0}, {106, 1}, {1, 9}, {0, 9}, {64, 4}};
    for (auto [velocity, index] : cases) EXPECT_EQ(loudness_for_velocity(ctx->settings, velocity), index) << velocity;
}

// The view's draw_note hook records each note drawn, which shows whether a recorded note reached
// the screen.
TEST_F(MidiInput, RecordingIntoThePatternOnScreen) {
    std::vector<std::vector<int>> drawn;
    pb->view.draw_note = [&](int line, int start, int length, int loudness) {
        drawn.push_back({line, start, length, loudness});
    };
    ctx->mctrl.recording_enabled = 1;
    ctx->mctrl.external_control_enabled = 1;  // not looked at while recording
    add_note(0, 2, 2, 3);                     // line 2 (channel 10, key 38) sounds over 2..4
    start_pattern(0);
    struct Case {
        const char* what;
        int16_t nearest;
        Bytes bytes;
        int added_at;  // -1: nothing added
    };
    // Case 0x90, 38 is on channel 1, where the default Increment key is 38. With recording on, it
    // adds no note, and the check after the loop sees playback still running.
    const Case cases[] = {
        {"over a note still sounding", 3, {0x99, 38, 100}, -1},
        {"a free division", 6, {0x99, 38, 100}, 6},
        {"the same division again", 6, {0x99, 38, 100}, -1},
        {"velocity 0 is a note off", 7, {0x99, 38, 0}, -1},
        {"no line on that channel", 8, {0x90, 38, 100}, -1},
        {"no line with that key", 8, {0x99, 90, 100}, -1},
        {"running status after a note off", 9, {0x99, 38, 0, 38, 99}, 9},
    };
    for (const Case& c : cases) {
        const int before = ctx->patterns[0].note_count;
        drawn.clear();
        // This is set before receive, because receive stamps the bytes with it, and the note is
        // placed by that stamp.
        ctx->rt.nearest_division = c.nearest;
        receive(c.bytes);
        EXPECT_EQ(ctx->patterns[0].note_count, before + (c.added_at >= 0 ? 1 : 0)) << c.what;
        if (c.added_at < 0) {
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        const int index = find_note_at(*ctx, 0, 2, c.added_at);
        ASSERT_GE(index, 0) << c.what;
        const Note& n = note_at(*ctx, 0, index);
        EXPECT_EQ(n.start, c.added_at);
        EXPECT_EQ(n.length, 1);
        EXPECT_EQ(n.loudness, 2) << "velocities 100 and 99: loudness 99";
        EXPECT_EQ(drawn, (std::vector<std::vector<int>>{{2, c.added_at, 1, 2}})) << c.what;
    }
    EXPECT_EQ(ctx->rt.playing, 1) << "external control was not looked at";
}

// A note is recorded at the division that was nearest when it arrived,
// however late the page loop takes it.
TEST_F(MidiInput, RecordingPlacesANoteByItsArrival) {
    ctx->mctrl.recording_enabled = 1;
    start_pattern(0);
    ctx->rt.nearest_division = 4;
    // deliver_input runs on its own thread, as a driver's input would. Joining before
    // nearest_division moves on means the bytes were stamped with division 4.
    std::thread input([&] { backend().deliver_input({0x99, 36, 100}); });
    input.join();
    ctx->rt.nearest_division = 6;  // the page loop gets to it only now
    midi_input_poll(*pb);
    EXPECT_GE(find_note_at(*ctx, 0, 0, 4), 0);
    EXPECT_EQ(find_note_at(*ctx, 0, 0, 6), -1);
}

TEST_F(MidiInput, RecordingIntoAFullStoreStopsPlaybackAndReports) {
    std::vector<int> messages;
    // The message number is recorded. Returning false is the answer given back to the caller.
    ctx->hooks.show_message = [&](Context&, int n) {
        messages.push_back(n);
        return false;
    };
    ctx->mctrl.recording_enabled = 1;
    start_pattern(0);
    // Taking every free note slot until kNoNote leaves the store full, so the recorded note cannot
    // get one.
    while (take_note(*ctx) != kNoNote) {
    }
    ctx->rt.nearest_division = 1;
    // By running status, two note ons arrive, keys 36 and 37. The first fails and stops playback.
    // The second is then not recorded at all.
    receive({0x99, 36, 100, 37, 100});
    EXPECT_EQ(ctx->rt.playing, 0);
    EXPECT_EQ(messages, std::vector<int>{1}) << "told once, the second note finds playback stopped";
}

TEST_F(MidiInput, RecordingOnlyWhilePlayingOnThePatternPage) {
    ctx->mctrl.recording_enabled = 1;
    receive({0x99, 36, 100});
    EXPECT_EQ(ctx->patterns[0].note_count, 0) << "stopped";
    start_pattern(0);
    ctx->settings.current_page = 2;
    receive({0x99, 36, 100});
    EXPECT_EQ(ctx->patterns[0].note_count, 0) << "another page";
    // The events were taken off the queue even though none was recorded, so nothing is left
    // waiting.
    EXPECT_FALSE(xevent_waiting(ctx->mctrl));
}

TEST_F(MidiInput, PatternSelectIncrementAndDecrementByKey) {
    ctx->mctrl.external_control_enabled = 1;
    // Defaults: Pattern Select keys from 48, Increment 38, Decrement 36, channel 1.
    struct Case {
        int16_t page, current;
        Bytes bytes;
        int16_t after;
    };
    // On page 0, key 48 + n selects pattern n (97 gives 49), and 98 is past the last pattern.
    // Velocity 0 and channel 2 change nothing. Increment from 49 wraps to 0, and Decrement from 0
    // wraps to 49. On page 1 none of these act.
    const Case cases[] = {
        {0, 5, {0x90, 48, 100}, 0},  {0, 5, {0x90, 97, 100}, 49}, {0, 5, {0x90, 98, 100}, 5},
        {0, 5, {0x90, 60, 0}, 5},    {0, 5, {0x91, 60, 100}, 5},  {0, 5, {0x90, 38, 100}, 6},
        {0, 5, {0x90, 36, 100}, 4},  {0, 49, {0x90, 38, 1}, 0},   {0, 0, {0x90, 36, 1}, 49},
        {1, 5, {0x90, 48, 100}, 5},  {1, 5, {0x90, 38, 100}, 5},
    };
    for (const Case& c : cases) {
        ctx->settings.current_page = c.page;
        ctx->settings.current_pattern = c.current;
        receive(c.bytes);
        EXPECT_EQ(ctx->settings.current_pattern, c.after)
            << "page " << c.page << " key " << int(c.bytes[1]) << " from " << c.current;
    }
    EXPECT_EQ(ctx->rt.playing, 0);
}

TEST_F(MidiInput, ControlByProgramChangeAndSwitch) {
    MidiControl& m = ctx->mctrl;
    m.external_control_enabled = 1;
    m.control_type = {3, 3, 1, 1, 2};  // play by program, select by program, +/- by switch
    m.control_channel = {2, 2, 2, 2, 0};
    m.control_number = {128, 1, 64, 65, 1};
    struct Case {
        Bytes bytes;
        int16_t after;
        bool toggles;
    };
    // Program 50 is past pattern 49, and channel 1 (0xC1) is not the control channel. Switch 64
    // wraps 49 to 0 and switch 65 wraps 0 to 49. Value 0 on a switch does nothing, and program 127
    // flips play each time.
    const Case cases[] = {
        {{0xC2, 0}, 0, false},   {{0xC2, 49}, 49, false}, {{0xC2, 50}, 49, false},
        {{0xC1, 10}, 49, false}, {{0xB2, 64, 127}, 0, false}, {{0xB2, 65, 1}, 49, false},
        {{0xB2, 65, 0}, 49, false}, {{0xC2, 127}, 49, true},  {{0xC2, 127}, 49, true},
    };
    for (const Case& c : cases) {
        // The play state before each message is kept, so a toggle is judged against it.
        const bool playing = ctx->rt.playing != 0;
        receive(c.bytes);
        EXPECT_EQ(ctx->settings.current_pattern, c.after) << std::hex << int(c.bytes[0]) << " " << int(c.bytes[1]);
        EXPECT_EQ(ctx->rt.playing != 0, c.toggles ? !playing : playing) << int(c.bytes[1]);
    }
    // While playing, Pattern Select queues instead.
    receive({0xC2, 127});
    receive({0xC2, 3});
    EXPECT_EQ(ctx->play.queued_pattern, 3);
}

TEST_F(MidiInput, TempoController) {
    MidiControl& m = ctx->mctrl;
    m.external_control_enabled = 1;  // Tempo: controller 1 on channel 1
    struct Case {
        int16_t page, clock_source;
        Bytes bytes;
        int16_t tempo;
    };
    // The controller maps 0 to 10 and 127 to 240, and 64 gives 125, on page 1 as well. Clock
    // source 1, another channel, or another controller leaves the tempo alone.
    const Case cases[] = {
        {0, 0, {0xB0, 1, 127}, 240}, {0, 0, {0xB0, 1, 0}, 10},  {1, 0, {0xB0, 1, 64}, 125},
        {0, 1, {0xB0, 1, 127}, 60},  {0, 0, {0xB1, 1, 127}, 60}, {0, 0, {0xB0, 2, 127}, 60},
    };
    for (const Case& c : cases) {
        // Starting each case from 60 makes an ignored message show as 60, and no case expects a
        // change to land on 60.
        ctx->settings.tempo = 60;
        ctx->settings.current_page = c.page;
        ctx->settings.clock_source = c.clock_source;
        receive(c.bytes);
        EXPECT_EQ(ctx->settings.tempo, c.tempo) << "page " << c.page << " value " << int(c.bytes[2]);
        if (c.tempo != 60) {
            // The engine's count rate follows the new tempo at 120 counts a beat, for example 240
            // giving 28800 a minute.
            EXPECT_EQ(pb->engine.counts_per_minute, 120 * c.tempo);
        }
    }
}

}  // namespace
}  // namespace kadenzo
