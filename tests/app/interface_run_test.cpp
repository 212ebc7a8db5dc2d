// The interface page and the MIDI set-up dialogs through the real program,
// headless: a start on a machine without sound, where the user picks the
// monitor on page 5 and plays; and the four dialogs, whose effects show in
// the monitor driver's log and answer input written into its pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/png_file.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

using test::kProgram;
using test::kRunDir;

class InterfaceRunTest : public ::testing::Test {
protected:
    InterfaceRunTest() : dir(test::make_temp_dir()) {
        for (const char* name : {"alsa.drv", "jack.drv", "monitor.drv", "defaults.kdz"})
            fs::copy_file(kRunDir / name, dir / name);
    }
    ~InterfaceRunTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string script(const std::string& text) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << text;
        return path;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string shot(const std::string& name) const { return "shot " + (dir / name).string() + "\n"; }
    // Black pixels (the ink of text and frames) in a logical rectangle.
    int ink(const std::string& png, int x1, int y1, int x2, int y2) const {
        platform::Picture p;
        EXPECT_EQ(platform::read_png((dir / png).string(), p), "") << png;
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const gfx::Rgb c = p.at(x, 347 - y);
                n += c.r == 0 && c.g == 0 && c.b == 0;
            }
        return n;
    }
    // Waits up to 20 seconds for the log to hold `text`.
    bool log_shows(const std::string& text) const {
        for (int i = 0; i < 400; ++i) {
            if (read("kadenzo-midi.log").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void send_input(const std::vector<uint8_t>& bytes) const {
        const int fd = ::open((dir / "kadenzo-midi.in").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    fs::path dir;
};

// The synthesizer installed on a machine whose audio is SDL's "dummy" (no
// device): the program starts on page 5 with message 4 and the reason; the
// monitor (third row: alsa, jack, monitor, synth) is chosen, installed, and
// plays the default document's first pattern.
TEST_F(InterfaceRunTest, WithoutSoundTheUserPicksTheMonitorOnPageFiveAndPlays) {
    fs::copy_file(kRunDir / "synth.drv", dir / "kadenzo.sed");
    const std::string s = script("wait 300\n" + shot("message.png") + "key Enter\nwait 200\n" + shot("page5.png") +
                                 "click 24 268\nclick 380 12\nwait 300\n" + shot("pattern.png") +
                                 "key Space\nwait 1500\nkey Space\nwait 200\n");
    const test::ProgramRun run =
        test::run_program({kProgram, "--headless", "--script", s}, dir.string(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exit_code, 0) << run.output;

    EXPECT_GT(ink("message.png", 180, 187, 540, 212), 100);  // the message's two lines
    EXPECT_GT(ink("page5.png", 10, 26, 700, 36), 100);       // the reason under the rows
    EXPECT_GT(ink("page5.png", 44, 264, 380, 273), 50);      // the monitor's description
    EXPECT_GT(ink("pattern.png", 4, 331, 400, 344), 100);    // the pattern page's menu bar

    std::ifstream monitor(kRunDir / "monitor.drv", std::ios::binary);
    EXPECT_EQ(read("kadenzo.sed"), std::string(std::istreambuf_iterator<char>(monitor), {}));
    EXPECT_TRUE(fs::exists(dir / "synth.drv"));
    EXPECT_FALSE(fs::exists(dir / "monitor.drv"));
    const std::string log = read("kadenzo-midi.log");
    EXPECT_NE(log.find(" 99 24 71"), std::string::npos) << log;  // the rock beat's accented kick
}

// Started without a sound device where "Synthesizer to WAV File" is
// listed: after message 4 a box gives the whole reason and the way to sound
// without a sound card, and its button installs the WAV-file driver at
// once; the program goes on to the pattern page, and a play is saved as
// kadenzo-001.wav at 48 kHz.
TEST_F(InterfaceRunTest, WithoutSoundOneClickInTheReasonBoxInstallsTheWavDriver) {
    if (!fs::exists(kRunDir / "kadenzo.ibk")) GTEST_SKIP() << "no SoundFont installed";
    fs::copy_file(kRunDir / "synth.drv", dir / "kadenzo.sed");
    fs::copy_file(kRunDir / "wavfile.drv", dir / "wavfile.drv");
    fs::copy_file(kRunDir / "kadenzo.ibk", dir / "kadenzo.ibk");
    // The box: the reason on two lines, an empty one, the hint on three;
    // its buttons at y 131..152, "Use Synthesizer to WAV File" at x 282..530.
    const std::string s = script("wait 300\nkey Enter\nwait 200\n" + shot("box.png") + "click 400 141\nwait 300\n" +
                                 shot("pattern.png") +
                                 "key Space\nwait 600\nkey Space\nwait 300\nkey Enter\nwait 100\n");
    const test::ProgramRun run =
        test::run_program({kProgram, "--headless", "--script", s}, dir.string(), {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exit_code, 0) << run.output;

    EXPECT_GT(ink("box.png", 180, 215, 540, 228), 100);   // the reason's first line
    EXPECT_GT(ink("box.png", 180, 163, 540, 202), 300);   // the hint's three lines
    EXPECT_GT(ink("pattern.png", 4, 331, 400, 344), 100);  // the pattern page's menu bar
    std::ifstream wavfile(kRunDir / "wavfile.drv", std::ios::binary);
    EXPECT_EQ(read("kadenzo.sed"), std::string(std::istreambuf_iterator<char>(wavfile), {}));
    const std::string take = read("kadenzo-001.wav");
    ASSERT_GT(take.size(), 44u);
    EXPECT_EQ(take.substr(24, 4), std::string("\x80\xBB\x00\x00", 4));  // 48000
}

// Thru on ports 1 and 2, Send Start/Stop, Play On/Off on key 36 of channel
// 10, External Control on, and last the input port 3; then a note on written
// into the pipe is echoed to the thru ports and starts playback (with
// Start), and a second one stops it.
TEST_F(InterfaceRunTest, TheMidiDialogsSetThruInputStartStopAndExternalControl) {
    fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed");
    const std::string s = script(
        "drag 230 337 230 107\nclick 244 249\nclick 335 208\nclick 420 98\n"   // MIDI In to Thru...
        "drag 230 337 230 92\nclick 258 197\nclick 420 148\n"                  // MIDI Start/Stop...
        "drag 340 337 340 182\n"                                               // Control Options...
        "click 500 219\ntype \"10\"\nkey Enter\nclick 564 219\ntype \"36\"\nkey Enter\nclick 420 88\n"
        "drag 340 337 340 197\n"                                               // External Control
        "drag 230 337 230 122\nclick 379 184\nclick 420 128\n"                 // MIDI Input Port...
        "wait 6000\n");
    test::RunningProgram running = test::start_program({kProgram, "--headless", "--script", s}, dir.string());
    const bool ready = log_shows("# input on (ports 04)");
    if (ready) {
        send_input({0x99, 36, 100});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        send_input({0x99, 36, 100});
    }
    const test::ProgramRun run = test::finish_program(running);
    ASSERT_TRUE(ready) << read("kadenzo-midi.log") << run.output;
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const std::string log = read("kadenzo-midi.log");
    EXPECT_NE(log.find("# thru on (ports 0003)"), std::string::npos) << log;
    EXPECT_LT(log.find("# input off (ports 01)"), log.find("# input on (ports 04)")) << log;
    EXPECT_NE(log.find(" thru 0003 99 24 64"), std::string::npos) << log;
    const std::size_t start = log.find(" fa handed ");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_NE(log.find(" 99 24 71", start), std::string::npos) << log;  // the beat plays after Start
    EXPECT_NE(log.find(" fc handed ", start), std::string::npos) << log;      // and the second note stopped it
}

}  // namespace
}  // namespace kadenzo
