// The division producer allocates nothing: it runs on the clock thread (or
// an input thread), where a trip into the allocator can wait on a lock
// another thread holds. Divisions are played as the clock thread plays them
// (clock_interrupt, then run_tick) into the monitor driver, whose sends
// allocate nothing either, while the page loop publishes edits between them.
// Counted by replacing the global operator new for this one test program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/context.h"
#include "model/note_store.h"
#include "../counting_new.h"
#include "manager_test_util.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace kadenzo {
namespace {

// Note ons on channel 1 in the monitor's log: "<time> <kind> <ports> 90 <key> <velocity>".
int note_on_lines(const std::filesystem::path& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string time, kind, ports, status, key, velocity;
        if (words >> time >> kind >> ports >> status >> key >> velocity && status == "90" && velocity != "00") ++n;
    }
    return n;
}

TEST(ProducerAllocations, PlayingDivisionsAllocatesNothing) {
    TempDir dir;
    RecordingRig rig;
    put_driver(dir.path() / "kadenzo.sed", {.id = 1, .backend = "monitor", .outputs = 8, .inputs = 1});
    ASSERT_EQ(::mkfifo((dir.path() / "kadenzo-midi.in").c_str(), 0600), 0);
    Context ctx;
    Playback pb(ctx, PlaybackOptions{rig.options(dir.path()), true});
    install_playback(pb);
    load_interface(ctx, pb.manager);
    ASSERT_EQ(ctx.drv.driver_ready, 1);

    // Notes on four lines, a fill line, the metronome and the score page's
    // measures: every path of a division.
    for (int line = 0; line < 4; ++line)
        for (int d = line; d < 16; d += 4) ASSERT_TRUE(insert_note(ctx, 0, line, d, 2, line, false));
    ctx.patterns[0].lines[6].fill_percent = 50;
    ctx.metronome.metronome_on = 1;
    ctx.metronome.metronome_channel = 10;
    ctx.settings.current_page = static_cast<int16_t>(PageId::score);
    for (int m = 0; m < 4; ++m) ctx.score.pat[m] = 0;
    ctx.play_settings.loop_play = 1;
    transport(pb, TransportCommand::play_stop);

    ClockEngine& e = pb.engine;
    for (int division = 0; division < 96; ++division) {
        test::counting_allocations = true;
        for (int n = 0; n < 100000; ++n)
            if (clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1))) break;
        run_tick(pb, true);
        test::counting_allocations = false;
        // The page loop's edits between divisions reach the producer as new snapshots.
        if (division % 8 == 3) ctx.patterns[0].lines[1].key = static_cast<int8_t>(40 + division % 16);
        if (division % 4 == 1) poll_playback(pb);
    }
    EXPECT_EQ(test::allocations, 0);
    EXPECT_EQ(ctx.play.stop_request, 0);
    transport(pb, TransportCommand::play_stop);
    release_interface(ctx, pb.manager);
    // Line 0 alone sounds at 4 divisions a measure, 6 measures.
    EXPECT_GE(note_on_lines(dir.path() / "kadenzo-midi.log"), 24);
}

}  // namespace
}  // namespace kadenzo
