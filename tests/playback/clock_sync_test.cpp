// The clock under a tempo source, on the twin source and the hand-counted
// clock: the first division on the source's next downbeat, the source's
// tempo followed and shown, Kadenzo's tempo sent, start and stop shared,
// the outgoing MIDI clock on the source's grid.
#include <gtest/gtest.h>

#include <string>

#include "doubles/manual_tempo_source.h"
#include "engine/clock_sync.h"
#include "engine/midi_input.h"
#include "engine/sync_math.h"
#include "tick_test_util.h"

namespace kadenzo {
namespace {

constexpr int64_t kStart = 5'000'000'000;  // the rig's clock at the start

class TempoSourceFollow : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        pb->sync.open = [this](ClockSync choice, double, std::function<void()> on_change, std::string& reason)
            -> std::unique_ptr<drivers::TempoSource> {
            if (choice == ClockSync::jack) {
                reason = "no JACK server is running";
                return nullptr;
            }
            auto s = std::make_unique<drivers::ManualTempoSource>();
            s->on_change = std::move(on_change);
            s->set_grid(100.0, 1.3, kStart);
            source = s.get();
            return s;
        };
        pb->view.tempo_control = [this] { shown.push_back(ctx->settings.tempo); };
        for (int d = 0; d < 16; ++d) add_note(0, 0, d, 1);
        ctx->settings.tempo = 60;
        ctx->settings.current_page = page_value(PageId::pattern);
        ctx->settings.current_pattern = 0;
    }
    void at(int64_t ns) { rig_.now_ns = ns; }
    // The due times of the note ons of the next n divisions.
    std::vector<int64_t> division_times(int n) {
        std::vector<int64_t> out;
        for (const auto& sends : play_divisions(n))
            for (const Sent& s : sends)
                if (s.bytes.size() == 3 && s.bytes[0] == 0x99 && s.bytes[2] != 0) out.push_back(s.due_ns);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(n)) << "a note on every division";
        return out;
    }

    drivers::ManualTempoSource* source = nullptr;
    std::vector<int> shown;
};

void expect_times(const std::vector<int64_t>& got, const BeatPoint& grid, double first_beat, double step) {
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], beat_time_ns(grid, first_beat + step * static_cast<double>(i)), 1000) << i;
}

TEST_F(TempoSourceFollow, PlaysOnTheSourcesGridAndFollowsItsTempoAndStop) {
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    ctx->mctrl.send_start_stop = 1;
    // Space asks the shared transport to start; Kadenzo plays once it does.
    transport(*pb, TransportCommand::play_stop);
    EXPECT_EQ(source->requested_playing(), 1);
    EXPECT_EQ(ctx->rt.playing, 0);
    source->set_playing(true, kStart + 10'000'000);
    midi_input_poll(*pb);
    ASSERT_EQ(ctx->rt.playing, 1);
    EXPECT_EQ(ctx->settings.tempo, 100);  // the session's tempo is shown
    EXPECT_EQ(shown, std::vector<int>{100});
    take_sent();

    // Beat 1.3 now: the measure of four beats starts on beat 4, a division
    // every quarter beat at 100 BPM.
    const BeatPoint grid{100.0, 1.3, kStart};
    expect_times(division_times(4), grid, 4.0, 0.25);

    // The peer's tempo change just before beat 5 is followed from there on.
    const int64_t change = beat_time_ns(grid, 5.0) - 1'000'000;
    at(change);
    source->change_tempo(150.0, change);
    const BeatPoint faster{150.0, beat_at_ns(grid, change), change};
    expect_times(division_times(4), faster, 5.0, 0.25);
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->settings.tempo, 150);

    // A session moved by whole measures (a peer joined) keeps the phase.
    at(beat_time_ns(faster, 6.1));
    source->set_grid(150.0, 6.1 + 8.0, beat_time_ns(faster, 6.1));
    expect_times(division_times(2), faster, 6.0, 0.25);

    // Kadenzo's own tempo goes to the session.
    transport(*pb, TransportCommand::tempo, 90);
    EXPECT_EQ(source->requested_tempo(), 90.0);

    // The session stops: Kadenzo stops on its next downbeat.
    at(beat_time_ns(faster, 6.6));
    source->set_playing(false, beat_time_ns(faster, 6.6));
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 1);
    at(beat_time_ns(faster, 8.0));
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 0);
    EXPECT_EQ(source->requested_playing(), 1);  // a stop by the session is not sent back
}

// A peer's stop ends the playback at the count of the session's next
// downbeat, whenever the page loop looks: every note of the measure before it
// is played, nothing from the downbeat on; the note offs and MIDI Stop go out
// at the downbeat's time, and no clock byte from it on.
TEST_F(TempoSourceFollow, APeersStopEndsThePlaybackOnTheDownbeatsCount) {
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    ctx->mctrl.send_start_stop = 1;
    source->set_playing(true, kStart);
    midi_input_poll(*pb);
    ASSERT_EQ(ctx->rt.playing, 1);
    const BeatPoint grid{100.0, 1.3, kStart};
    play_divisions(3);
    at(beat_time_ns(grid, 6.6));
    source->set_playing(false, beat_time_ns(grid, 6.6));
    midi_input_poll(*pb);
    EXPECT_EQ(ctx->rt.playing, 1);
    take_sent();

    // The counts at their own times, the page loop looking after each.
    const int64_t downbeat = beat_time_ns(grid, 8.0);
    int64_t stopped_at = -1;
    for (int n = 0; n < 100000 && ctx->rt.playing != 0; ++n) {
        const int64_t t = clock_count_time_ns(pb->engine, pb->engine.counters.clock_count + 1);
        at(t);
        count();
        midi_input_poll(*pb);
        if (ctx->rt.playing == 0) stopped_at = t;
    }
    EXPECT_NEAR(stopped_at, downbeat, 1000);
    std::vector<int64_t> ons;
    int64_t stop_due = -1;
    for (const Sent& s : take_sent()) {
        if (s.bytes.size() == 3 && s.bytes[0] == 0x99 && s.bytes[2] != 0) ons.push_back(s.due_ns);
        if (s.bytes.size() == 3 && s.bytes[0] == 0x99 && s.bytes[2] == 0) {
            EXPECT_LE(s.due_ns, downbeat + 1000);
        }
        if (s.bytes == std::vector<uint8_t>{0xFC}) stop_due = s.due_ns;
        if (s.bytes == std::vector<uint8_t>{0xF8}) {
            EXPECT_LT(s.due_ns, downbeat - 1000) << "a clock byte at the stop";
        }
    }
    expect_times(ons, grid, 4.75, 0.25);  // the rest of the two measures, to the last before the downbeat
    EXPECT_EQ(ons.size(), 13u);
    EXPECT_NEAR(stop_due, downbeat, 1000);
}

// A peer that started a moment ago, just after a downbeat, is joined on the
// next downbeat: the first division heard is a downbeat, never the middle of
// the measure that was under way.
TEST_F(TempoSourceFollow, APeersStartBeginsOnTheNextDownbeat) {
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    const BeatPoint grid{100.0, 1.3, kStart};
    at(beat_time_ns(grid, 4.2));
    source->set_playing(true, beat_time_ns(grid, 4.1));
    midi_input_poll(*pb);
    ASSERT_EQ(ctx->rt.playing, 1);
    take_sent();
    expect_times(division_times(4), grid, 8.0, 0.25);
}

// The outgoing MIDI clock starts on the downbeat and runs at the session's
// tempo: 24 a beat.
TEST_F(TempoSourceFollow, MidiClockOutRunsOnTheGrid) {
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    ctx->mctrl.send_start_stop = 1;
    source->set_playing(true, kStart);
    midi_input_poll(*pb);
    ASSERT_EQ(ctx->rt.playing, 1);
    std::vector<int64_t> clocks;
    bool started = false;
    for (const Sent& s : take_sent()) started = started || s.bytes == std::vector<uint8_t>{0xFA};
    EXPECT_TRUE(started);
    for (int i = 0; i < 8; ++i)
        for (const auto& sends : play_divisions(1))
            for (const Sent& s : sends)
                if (s.bytes == std::vector<uint8_t>{0xF8}) clocks.push_back(s.due_ns);
    for (int i = 0; i < 8; ++i) count();  // the clocks of the last division
    for (const Sent& s : take_sent())
        if (s.bytes == std::vector<uint8_t>{0xF8}) clocks.push_back(s.due_ns);
    ASSERT_GE(clocks.size(), 24u);
    const BeatPoint grid{100.0, 1.3, kStart};
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_NEAR(clocks[i], beat_time_ns(grid, 4.0 + static_cast<double>(i) / 24), 1000) << i;
}

TEST_F(TempoSourceFollow, ARefusedSourceKeepsTheClockAsItWas) {
    EXPECT_EQ(choose_clock_sync(*pb, ClockSync::jack), "no JACK server is running");
    EXPECT_EQ(pb->sync.choice, ClockSync::none);
    EXPECT_FALSE(clock_synced(*pb));
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    EXPECT_EQ(choose_clock_sync(*pb, ClockSync::jack), "no JACK server is running");
    EXPECT_EQ(pb->sync.choice, ClockSync::link);  // still following Link
    EXPECT_EQ(choose_clock_sync(*pb, ClockSync::none), "");
    EXPECT_FALSE(clock_synced(*pb));
    // Without a source Space plays at once, as before.
    transport(*pb, TransportCommand::play_stop);
    EXPECT_EQ(ctx->rt.playing, 1);
}

// The threads see the followed source as a clock source of its own, in
// place of the document's, from the moment it is chosen until it is left.
TEST_F(TempoSourceFollow, TheThreadsSeeTheFollowedSource) {
    ctx->settings.clock_source = 1;  // a document that asks for the MIDI clock
    poll_playback(*pb);
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::midi);
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::link);
    poll_playback(*pb);
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::link);
    EXPECT_EQ(choose_clock_sync(*pb, ClockSync::jack), "no JACK server is running");
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::link);  // a refused source changes nothing

    pb->sync.open = [](ClockSync, double, std::function<void()>, std::string&) {
        return std::unique_ptr<drivers::TempoSource>(std::make_unique<drivers::ManualTempoSource>());
    };
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::jack), "");
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::jack_transport);
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::none), "");
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::midi);
    ctx->settings.clock_source = 0;
    poll_playback(*pb);
    EXPECT_EQ(ctx->rt.clock_source.load(), ClockSource::internal);
}

}  // namespace
}  // namespace kadenzo
