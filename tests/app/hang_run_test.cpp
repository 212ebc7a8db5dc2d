// The real program where it cannot go on: an audio server that never
// answers the synthesizer's open (a listening socket that reads nothing,
// given to SDL's PulseAudio output, which then waits for its answer), a
// termination signal while the page loop waits there, and a start without a
// display.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/document_file.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using test::kProgram;
using test::kRunDir;

// A PulseAudio server that takes connections and never says a word.
class SilentAudioServer {
public:
    explicit SilentAudioServer(const fs::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ok_ = fd_ >= 0 && path.string().size() < sizeof address.sun_path &&
              ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 8) == 0;
    }
    ~SilentAudioServer() {
        if (fd_ >= 0) ::close(fd_);
        std::error_code ec;
        fs::remove(path_, ec);
    }
    bool ok() const { return ok_; }
    // The environment that sends SDL's audio here.
    std::vector<std::string> environment(const fs::path& home) const {
        return {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + path_.string(), "HOME=" + home.string()};
    }
    // True once a client waits to be taken (up to `seconds`).
    bool called_within(int seconds) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, seconds * 1000) == 1;
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool ok_ = false;
};

class HangRunTest : public test::ProgramRunTest {
protected:
    HangRunTest() : server(dir / "pulse.sock") {}
    SilentAudioServer server;
};

// Installed, the synthesizer's open is given up after its deadline with the
// reason; the run goes on (page 5 and its message) and ends normally.
TEST_F(HangRunTest, AnAudioServerThatNeverAnswersIsNamedAsTheReason) {
    ASSERT_TRUE(server.ok());
    fs::copy_file(kRunDir / "synth.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    const test::ProgramRun run = test::run_program_within({kProgram, "--headless", "--script", script("wait 100\n")},
                                                          dir.string(), 120, server.environment(dir));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("kadenzo: can't open the interface driver: the audio server did not answer\n"),
              std::string::npos)
        << run.output;
}

// Changed work, then page 5 installs the synthesizer, whose open waits for
// the silent server: SIGTERM ends the program although its page loop never
// comes back to answer, with the work in error.kdz and one line that says so.
TEST_F(HangRunTest, ASignalEndsAPageLoopStuckInADriverOpenAndSavesTheWork) {
    ASSERT_TRUE(server.ok());
    fs::copy_file(kRunDir / "synth.drv", dir / "synth.drv");
    // A note tapped on the grid; Files, "MIDI/Sound Interfaces..."; the
    // second row (monitor, synth) chosen and OK.
    const std::string s = script("wait 300\ntap 125 273\nwait 100\ndrag 40 337 60 107\nwait 300\n"
                                 "click 24 281\nclick 380 12\nwait 60000\n");
    test::RunningProgram running = test::start_program({kProgram, "--headless", "--script", s}, dir.string(),
                                                       server.environment(dir));
    const bool called = server.called_within(60);
    if (called) ::kill(running.pid, SIGTERM);
    const test::ProgramRun run = test::finish_program_within(running, 120);
    ASSERT_TRUE(called) << run.output;
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.output;
    EXPECT_NE(run.output.find("Kadenzo was told to end (signal 15) while busy: your changed work has been saved in "
                              "error.kdz.\n"),
              std::string::npos)
        << run.output;
    Context saved;
    const ReadResult r = load_document(saved, (dir / "error.kdz").string());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(saved.patterns[saved.settings.current_pattern].note_count, 1);
}

// No display: the reason in one line, and a run that failed.
TEST_F(HangRunTest, WithoutADisplayTheProgramSaysSoAndFails) {
    const test::ProgramRun run = test::run_program_within(
        {kProgram}, dir.string(), 60, {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Kadenzo can't open its window: no display could be opened"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace kadenzo
