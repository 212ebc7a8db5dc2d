// The real program following the JACK transport of the tests' own dummy
// JACK server: a small client starts, relocates and stops the transport, and
// Kadenzo plays while it rolls, from the new bar after the relocation, as
// its timebase master (no other is there).
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/transport.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../app/run_program.h"
#include "../drivers/jack_test_server.h"
#include "drivers/core/tempo_source.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::vector<double> kick_times(const std::string& log) {
    std::vector<double> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.find(" 90 48 7f") != std::string::npos)
            out.push_back(std::stod(line.substr(0, line.find(' '))) / 1000.0);
    return out;
}

// A folder with the monitor driver installed and a script that draws the
// kick on beats 1 and 3 and waits: nothing is pressed, the transport starts it.
fs::path kick_folder() {
    const fs::path dir = test::make_temp_dir();
    fs::copy_file(fs::path(KADENZO_RUN_DIR) / "monitor.drv", dir / "kadenzo.sed");
    std::ofstream(dir / "session.kds") << "key F1\nclick 125 273\nclick 358 273\nwait 9000\n";
    return dir;
}

// Kadenzo in `dir`, following the JACK transport of `server`.
test::RunningProgram start_following(const drivers::JackTestServer& server, const fs::path& dir) {
    return test::start_program(
        {KADENZO_BINARY, "--headless", "--sync", "jack", "--script", (dir / "session.kds").string()}, dir.string(),
        {"JACK_DEFAULT_SERVER=" + server.name()});
}

// The test's own client of `server`, active: the hand on the transport.
jack_client_t* transport_client(const drivers::JackTestServer& server) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("transport-test", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, server.name().c_str());
    if (client) jack_activate(client);
    return client;
}

std::string monitor_log(const fs::path& dir) {
    std::ifstream in(dir / "kadenzo-midi.log");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(JackTransport, KadenzoPlaysWhileTheTransportRolls) {
    drivers::JackTestServer server;
    if (!server.installed() || !server.ready()) GTEST_SKIP() << server.why();
    const fs::path dir = kick_folder();
    const auto t0 = std::chrono::steady_clock::now();
    test::RunningProgram kadenzo = start_following(server, dir);
    jack_client_t* client = transport_client(server);
    ASSERT_NE(client, nullptr);
    std::this_thread::sleep_for(milliseconds(1500));
    // The kicks are drawn and the driver's log is open (its lines reach the
    // file within 20 ms): nothing has sounded while the transport stood.
    const std::string before_start = monitor_log(dir);
    EXPECT_NE(before_start.find("# opened"), std::string::npos) << before_start;
    EXPECT_TRUE(kick_times(before_start).empty()) << before_start;
    EXPECT_EQ(before_start.find(" 90 "), std::string::npos) << before_start;
    jack_transport_start(client);
    std::this_thread::sleep_for(milliseconds(3000));
    // On beat 3, to beat 8 at 60 BPM (frame 0 is beat 0): the start of bar 3.
    jack_transport_locate(client, 48000 * 8);
    std::this_thread::sleep_for(milliseconds(2500));
    jack_transport_stop(client);
    const double stop_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    jack_position_t pos{};
    jack_transport_query(client, &pos);
    jack_client_close(client);
    const test::ProgramRun run = test::finish_program(kadenzo);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    // Kadenzo gave the bars as timebase master, at the document's tempo.
    EXPECT_TRUE(pos.valid & JackPositionBBT);
    EXPECT_EQ(pos.beats_per_minute, 60.0);
    const std::string log = monitor_log(dir);
    const std::vector<double> kicks = kick_times(log);
    ASSERT_GE(kicks.size(), 2u) << log << run.output;
    // Nothing after it stopped (the log counts from a little after the
    // start), kicks two beats apart (two seconds at 60 BPM) while it rolled.
    EXPECT_LT(kicks.back(), stop_ms) << log;
    int two_beats = 0;
    for (std::size_t i = 1; i < kicks.size(); ++i) two_beats += std::abs(kicks[i] - kicks[i - 1] - 2000.0) < 20.0;
    EXPECT_GE(two_beats, 1) << log;
    // The relocation restarted the pattern on the new bar's grid, a beat off
    // the old one: the kicks after it are an odd number of seconds from the
    // first (they would stay an even number had the relocation been missed).
    EXPECT_NEAR(std::fmod(kicks.back() - kicks.front(), 2000.0), 1000.0, 150.0) << log;
    fs::remove_all(dir);
}

// Without a JACK server, following the transport (--sync jack, or the
// choice kept in kadenzo.ini) or installing the JACK MIDI driver says so in
// Kadenzo's one line, without the JACK library's own lines before it.
TEST(JackTransport, NoServerIsSaidInOneLine) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* driver;
        std::string kadenzo_ini;
        std::string line;
    } cases[] = {
        {"--sync jack", {"--sync", "jack"}, "monitor.drv", "", "kadenzo: can't follow JACK transport: No JACK server is running\n"},
        {"kadenzo.ini", {}, "monitor.drv", std::string("\x03\xB2\x00\x00\x00\x00\x02\x00", 8),
         "kadenzo: can't follow JACK transport: No JACK server is running\n"},
        {"JACK MIDI driver", {}, "jack.drv", "", "kadenzo: can't open the interface driver: no JACK server is running\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = test::make_temp_dir();
        fs::copy_file(fs::path(KADENZO_RUN_DIR) / c.driver, dir / "kadenzo.sed");
        if (!c.kadenzo_ini.empty()) std::ofstream(dir / "kadenzo.ini", std::ios::binary) << c.kadenzo_ini;
        std::ofstream(dir / "session.kds") << "wait 100\n";
        std::vector<std::string> args{KADENZO_BINARY, "--headless", "--script", (dir / "session.kds").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A server name nobody uses: no server, whatever runs on the machine.
        const test::ProgramRun run =
            test::run_program(args, dir.string(), {"JACK_DEFAULT_SERVER=kadenzo-none-" + std::to_string(::getpid())});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, c.line);
        fs::remove_all(dir);
    }
}

// The test client as the timebase master: bars of four beats at 120 BPM,
// frame 0 being beat 0.
void bars_at_120(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int, void*) {
    const drivers::TransportPosition p = drivers::transport_bbt(pos->frame / 48000.0 * 2.0, 120.0, 4.0, 1920.0);
    pos->valid = JackPositionBBT;
    pos->bar = p.bar;
    pos->beat = p.beat;
    pos->tick = p.tick;
    pos->bar_start_tick = (p.bar - 1) * 4.0 * 1920.0;
    pos->beats_per_bar = 4.0f;
    pos->beat_type = 4.0f;
    pos->ticks_per_beat = 1920.0;
    pos->beats_per_minute = 120.0;
}

// With "Timebase Master" off in kadenzo.ini, Kadenzo never gives the bars:
// the rolling transport has none while no other client is the master; once
// the test client is, at 120 BPM, Kadenzo plays at that tempo (the kicks on
// beats 1 and 3 a second apart, not the document's two seconds).
TEST(JackTransport, WithoutTimebaseMasterKadenzoGivesNoBarsAndFollowsAnothers) {
    drivers::JackTestServer server;
    if (!server.installed() || !server.ready()) GTEST_SKIP() << server.why();
    const fs::path dir = kick_folder();
    // kadenzo.ini as the program writes it, then the choices word: bit 1, no timebase master.
    ASSERT_EQ(test::run_program({KADENZO_BINARY, "--headless", "--script", "/dev/null", "-debug"}, dir.string()).exit_code, 0);
    ASSERT_EQ(fs::file_size(dir / "kadenzo.ini"), 6u);
    std::ofstream(dir / "kadenzo.ini", std::ios::binary | std::ios::app).write("\x00\x00\x02\x00", 4);
    test::RunningProgram kadenzo = start_following(server, dir);
    jack_client_t* client = transport_client(server);
    ASSERT_NE(client, nullptr);
    std::this_thread::sleep_for(milliseconds(1500));
    jack_transport_start(client);
    std::this_thread::sleep_for(milliseconds(1500));
    jack_position_t before{};
    EXPECT_EQ(jack_transport_query(client, &before), JackTransportRolling);
    EXPECT_FALSE(before.valid & JackPositionBBT) << "Kadenzo gave the bars";
    ASSERT_EQ(jack_set_timebase_callback(client, 1, &bars_at_120, nullptr), 0);  // conditional: none was there
    std::this_thread::sleep_for(milliseconds(4000));
    jack_transport_stop(client);
    jack_position_t after{};
    jack_transport_query(client, &after);
    jack_client_close(client);
    const test::ProgramRun run = test::finish_program(kadenzo);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(after.valid & JackPositionBBT);
    EXPECT_EQ(after.beats_per_minute, 120.0);
    const std::string log = monitor_log(dir);
    const std::vector<double> kicks = kick_times(log);
    ASSERT_GE(kicks.size(), 3u) << log << run.output;
    int one_second = 0;
    for (std::size_t i = 1; i < kicks.size(); ++i) one_second += std::abs(kicks[i] - kicks[i - 1] - 1000.0) < 20.0;
    EXPECT_GE(one_second, 2) << log;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kadenzo
