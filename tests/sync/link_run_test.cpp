// The real program in a Link session with the test peer, inside a network
// namespace that holds only loopback: Kadenzo joins, plays at the peer's
// tempo, follows its tempo change and its stop, and the peer sees Kadenzo's
// start and tempo change. Run elsewhere, the test runs itself in such a
// namespace, or skips with the reason where namespaces are not allowed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../app/run_program.h"
#include "link_namespace.h"
#include "peer_process.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the named test of this binary inside the namespace; its output.
void run_inside(const std::string& test_name) {
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "network namespaces are not allowed here (unshare -rn failed)";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = test::in_loopback_namespace(self + " --gtest_filter=" + test_name) + " 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
    const int status = ::pclose(out);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

// The times (ms since the driver opened) of the note ons with these bytes.
std::vector<double> note_times(const std::string& log, const std::string& bytes) {
    std::vector<double> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.find(" ideal ") == std::string::npos) continue;
        if (line.find(bytes) == std::string::npos) continue;
        out.push_back(std::stod(line.substr(0, line.find(' '))) / 1000.0);
    }
    return out;
}

// How many consecutive intervals lie within 20 ms of `ms`. Link goes on
// measuring the time between peers, and on a loaded machine its estimate
// can move by some milliseconds, which the clock follows; the exact pace is
// the unit tests' to check.
int intervals_near(const std::vector<double>& times, double ms) {
    int n = 0;
    for (std::size_t i = 1; i < times.size(); ++i) n += std::fabs(times[i] - times[i - 1] - ms) < 20.0;
    return n;
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

TEST(LinkSession, KadenzoJoinsFollowsAndLeadsThePeer) {
    if (!test::in_test_namespace()) return run_inside("LinkSession.KadenzoJoinsFollowsAndLeadsThePeer");
    ASSERT_EQ(test::why_not_loopback_only(), "");  // never a session on the real network

    const fs::path dir = test::make_temp_dir();
    fs::copy_file(fs::path(KADENZO_RUN_DIR) / "monitor.drv", dir / "kadenzo.sed");
    // A kick on beats 1 and 3 of the measure, a snare on beat 2; Space
    // starts the shared transport; the tempo typed at 140 goes to the peer.
    std::ofstream(dir / "session.kds") << "key F1\nclick 125 273\nclick 358 273\nclick 241 247\n"
                                          "wait 2500\nkey Space\nwait 7500\n"
                                          "click 686 132\ntype \"140\"\nkey Enter\nwait 7000\n";
    test::PeerProcess peer({LINK_TEST_PEER, "97"});
    ASSERT_EQ(peer.line(), "ready");
    // Two sessions that meet take the older one's tempo, unless they began
    // within half a second of each other: then a random session id decides.
    // Kadenzo starts well after the peer, so the peer's session is the one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto t0 = Clock::now();
    test::RunningProgram kadenzo = test::start_program(
        {KADENZO_BINARY, "--headless", "--sync", "link", "--script", (dir / "session.kds").string()}, dir.string());

    // Link measures the time between peers for a while after they meet, so
    // Space waits until that has settled; then each tempo plays for at
    // least two beats and a measure.
    std::this_thread::sleep_for(std::chrono::milliseconds(7500));
    const std::string joined = peer.ask("status");
    peer.send("tempo 130");  // about 4.5 s after Space
    // Kadenzo's 140 comes about 3 s later; a loaded machine may delay it.
    std::string led;
    for (int i = 0; i < 60 && led.rfind("tempo 140.00", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        led = peer.ask("status");
    }
    // A measure at 140 and more before the stop, which ends the playback
    // exactly on the next downbeat: two kicks at least at Kadenzo's tempo.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    peer.send("stop");
    const double stop_ms = ms_since(t0);
    const test::ProgramRun run = test::finish_program(kadenzo);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    EXPECT_EQ(joined, "tempo 97.000 peers 1 playing 1");  // Kadenzo joined and started the session
    EXPECT_EQ(led.substr(0, 12), "tempo 140.00") << led;
    std::ifstream in(dir / "kadenzo-midi.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    const std::vector<double> kicks = note_times(log, " 90 48 7f");
    ASSERT_GE(kicks.size(), 6u) << log;
    // Two beats between kicks: at the peer's 97, then its 130, then Kadenzo's 140.
    // (Playing starts on the session's next downbeat, up to a measure after Space.)
    EXPECT_GE(intervals_near(kicks, 2 * 60000.0 / 97), 1) << log;
    EXPECT_GE(intervals_near(kicks, 2 * 60000.0 / 130), 1) << log;
    EXPECT_GE(intervals_near(kicks, 2 * 60000.0 / 140), 1) << log;
    // The peer's stop ends the playback on the next downbeat (a measure at
    // 140 at most; the log counts from a little after the start).
    EXPECT_LT(kicks.back(), stop_ms + 4 * 60000.0 / 140) << log;
    EXPECT_LT(kicks.back(), ms_since(t0) - 1000) << "still playing at the end";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kadenzo
