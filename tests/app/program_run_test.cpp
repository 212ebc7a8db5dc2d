// The real program run end to end, headless: a document that cannot be
// loaded, the pages and their menus with the default document playing
// through the monitor driver, and a termination signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program_run_util.h"
#include "xvfb_display.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using test::ProgramRunTest;
using test::kProgram;
using test::kRunDir;

TEST_F(ProgramRunTest, ADocumentThatCannotBeLoadedShowsMessageTwo) {
    const std::string d = dir.string();
    const std::string s = script("shot " + d + "/message.png\nkey Enter\nwait 300\nshot " + d + "/page.png\nquit\n");
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", s, "-debug", "lost.kdz"}, d);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    // The box over the title screen, its two lines and the "Drats!" button.
    const platform::Picture message = picture("message.png");
    EXPECT_TRUE(black(message, 169, 180));
    EXPECT_FALSE(black(message, 175, 180));
    EXPECT_TRUE(black(message, 320, 160));
    int ink = 0;
    for (int y = 187; y < 212; ++y)
        for (int x = 180; x < 541; ++x) ink += black(message, x, y);
    EXPECT_GT(ink, 100);
    // No defaults.kdz here either: the built-in defaults, no name.
    EXPECT_NE(read("debug.kdz").find("File Loaded    : \n"), std::string::npos) << read("debug.kdz");

    // Then the pattern page with its menu bar (the driver opened).
    const platform::Picture page = picture("page.png");
    EXPECT_TRUE(black(page, 300, 345));   // the bar's top edge under "Options"
    EXPECT_FALSE(black(page, 300, 322));  // the page's background where the title was
}

TEST_F(ProgramRunTest, SpacePlaysTheDefaultDocumentAndTheMenusMoveAndQuit) {
    fs::copy_file(kRunDir / "defaults.kdz", dir / "defaults.kdz");
    const std::string d = dir.string();
    // Space plays pattern 1 for a while; the Page menu goes to the librarian,
    // whose Files menu quits: the last shot is never taken.
    const std::string s = script(
        "key Space\nwait 1500\nkey Space\n"
        "drag 100 337 110 287\nwait 200\nshot " + d + "/librarian.png\n"
        "drag 40 337 50 182\nwait 3000\nshot " + d + "/after.png\n");
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", s}, d);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const std::string log = read("kadenzo-midi.log");
    EXPECT_NE(log.find(" 99 24 71"), std::string::npos) << log;  // the rock beat's accented kick, channel 10
    EXPECT_NE(log.find(" 99 2a "), std::string::npos);           // its closed hat
    EXPECT_EQ(log.substr(log.rfind('#')), "# closed\n");

    const platform::Picture librarian = picture("librarian.png");
    EXPECT_TRUE(black(librarian, 100, 345));   // its bar: "Files" and "Page"
    EXPECT_FALSE(black(librarian, 300, 345));  // and no more
    EXPECT_FALSE(fs::exists(dir / "after.png"));
}

// A beat drawn with the mouse on the pattern page plays through the monitor
// driver: kick (line 0, key 72) on divisions 0 and 8, snare (line 2, key 70)
// on 4, drawn at the loudness F1 picks (velocity 127).
TEST_F(ProgramRunTest, ABeatDrawnOnThePatternPagePlays) {
    const std::string d = dir.string();
    // Cells of the 4 x 4 grid: columns about 29 pixels wide from x = 110,
    // rows 13 high from y = 280 down.
    const std::string s = script(
        "key F1\n"
        "click 125 273\nclick 358 273\nclick 241 247\n"
        "wait 100\nshot " + d + "/beat.png\n"
        "key Space\nwait 2500\nkey Space\nwait 100\n");
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", s}, d);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const std::string log = read("kadenzo-midi.log");
    const std::size_t kick = log.find(" 90 48 7f");
    const std::size_t snare = log.find(" 90 46 7f");
    ASSERT_NE(kick, std::string::npos) << log;
    ASSERT_NE(snare, std::string::npos) << log;
    EXPECT_LT(kick, snare);  // the kick on division 0 comes first

    // The three note boxes are drawn in the loudness-0 colour (black).
    const platform::Picture beat = picture("beat.png");
    EXPECT_TRUE(black(beat, 125, 273));
    EXPECT_TRUE(black(beat, 358, 273));
    EXPECT_TRUE(black(beat, 241, 247));
    EXPECT_FALSE(black(beat, 241, 273));
}

#if KADENZO_WITH_FLUIDSYNTH
// The largest left-channel sample size in [from, to) of a 16-bit stereo WAV
// file's samples (header skipped).
int peak(const std::vector<int16_t>& left, std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to && i < left.size(); ++i) p = std::max(p, std::abs(int{left[i]}));
    return p;
}

// The same beat through the synthesizer recorded into kadenzo-001.wav, at the
// render's 48 kHz: at tempo 60 the four notes start one second apart, each
// where the sound rises.
TEST_F(ProgramRunTest, ABeatDrawnOnThePatternPageSoundsInTimeThroughTheSynthesizer) {
    if (!fs::exists(kRunDir / "kadenzo.ibk")) GTEST_SKIP() << "no SoundFont installed";
    fs::copy_file(kRunDir / "wavfile.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::copy_file(kRunDir / "kadenzo.ibk", dir / "kadenzo.ibk");
    const std::string d = dir.string();
    const std::string s = script(
        "key F1\nclick 125 273\nclick 358 273\nclick 241 247\nclick 474 247\n"
        "key Space\nwait 4400\nkey Space\nwait 300\n");
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", s}, d);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    std::ifstream in(dir / "kadenzo-001.wav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 44u);
    std::vector<int16_t> left;
    for (std::size_t i = 44; i + 3 < bytes.size(); i += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::size_t rate = 0;  // from the header: the render's rate, 48 kHz
    for (int i = 3; i >= 0; --i) rate = rate << 8 | static_cast<uint8_t>(bytes[24 + i]);
    ASSERT_EQ(rate, 48000u);
    const std::size_t ms = rate / 1000;
    std::size_t first = 0;
    while (first < left.size() && std::abs(int{left[first]}) < 64) ++first;
    ASSERT_LT(first, left.size()) << "silence";
    for (int beat = 1; beat < 4; ++beat) {
        const std::size_t t = first + beat * rate;
        ASSERT_LT(t + 20 * ms, left.size()) << "the recording ends before beat " << beat;
        // Quiet just before the beat's moment, loud within 5 ms after it.
        EXPECT_GT(peak(left, t, t + 5 * ms), 3 * peak(left, t - 40 * ms, t - 2 * ms)) << "beat " << beat;
    }
}
#endif

// Under a file-size limit smaller than a document (ulimit -f 20), Alt-S over
// the loaded document fails like any failed write: no SIGXFSZ, the old file
// intact, no temporary file left, and the work still marked changed (the end
// of the script then tries error.kdz, which fails the same way).
TEST_F(ProgramRunTest, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    fs::copy_file(kRunDir / "defaults.kdz", dir / "work.kdz");
    const std::string before = read("work.kdz");
    ASSERT_GT(before.size(), 20u * 1024);
    const std::string s = script("click 125 273\nkey Alt-S\nwait 300\nkey Enter\nwait 300\nkey y\nwait 300\n"
                                 "key Esc\nwait 200\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 20 * 1024;
    // The child inherits the limit; the test itself writes nothing meanwhile.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    test::RunningProgram running = test::start_program({kProgram, "--headless", "--script", s, "work.kdz"}, dir.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    const test::ProgramRun run = test::finish_program(running);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("your changed work could not be saved in error.kdz!"), std::string::npos) << run.output;
    EXPECT_TRUE(read("work.kdz") == before);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

#if KADENZO_WITH_FLUIDSYNTH
// A box over the pattern page, seen in a shot: the margin inside its left
// side (x 174) is blank from y 155 to 205, where the grid has lines.
bool box_over_grid(const platform::Picture& p) {
    for (int y = 155; y <= 205; ++y) {
        const gfx::Rgb c = p.at(174, 347 - y);
        if (c.r != 0xFF || c.g != 0xFF || c.b != 0xFF) return false;
    }
    return true;
}

// A take that cannot be written (a file-size limit of 100 KiB, as `ulimit -f
// 100`, reached with the second beat of a drawn one, a second into it) is
// told at once: a box over the page while it still plays, and one line on
// standard error with the file, its folder and the reason. Nothing is left
// in the folder. A take that can be written ends in a box too, which says
// where it went.
TEST_F(ProgramRunTest, ATakeThatCannotBeWrittenIsToldAtOnceAndLeavesNothing) {
    if (!fs::exists(kRunDir / "kadenzo.ibk")) GTEST_SKIP() << "no SoundFont installed";
    fs::copy_file(kRunDir / "wavfile.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::copy_file(kRunDir / "kadenzo.ibk", dir / "kadenzo.ibk");
    const std::string lost = script("key F1\nclick 125 273\nclick 358 273\nclick 241 247\nclick 474 247\n"
                                    "key Space\nwait 2500\nshot " + (dir / "lost.png").string() +
                                    "\nkey Esc\nwait 100\nkey Space\nwait 300\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    test::RunningProgram running = test::start_program({kProgram, "--headless", "--script", lost}, dir.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    const test::ProgramRun run = test::finish_program(running);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string folder = fs::canonical(dir).string();
    const std::string line =
        "kadenzo: the take is lost: can't write kadenzo-001.wav in " + folder + ": File too large.\n";
    EXPECT_EQ(run.output.rfind(line, 0), 0u) << run.output;  // first, and once (the drawn beat goes to error.kdz)
    EXPECT_EQ(run.output.find("take", line.size()), std::string::npos) << run.output;
    EXPECT_TRUE(box_over_grid(picture("lost.png")));
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_NE(entry.path().extension(), ".wav") << entry.path();
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }

    const std::string kept = script("key Space\nwait 600\nkey Space\nwait 300\nshot " + (dir / "saved.png").string() +
                                    "\nkey Enter\nwait 100\n");
    const test::ProgramRun second = test::run_program({kProgram, "--headless", "--script", kept}, dir.string());
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.output, "");
    EXPECT_GT(fs::file_size(dir / "kadenzo-001.wav"), 44u);
    EXPECT_TRUE(box_over_grid(picture("saved.png")));
}

// The reason the synthesizer did not open reaches standard error in one line,
// naming the file and the problem.
TEST_F(ProgramRunTest, TheReasonTheDriverDidNotOpenIsPrinted) {
    fs::copy_file(kRunDir / "wavfile.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "kadenzo.ibk") << "gone.sf2\n";
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script("wait 100\n")}, dir.string());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string line = "kadenzo: can't open the interface driver: can't read the SoundFont ";
    const std::size_t at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string rest = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(rest.find("gone.sf2 (named in "), std::string::npos) << rest;
    EXPECT_NE(rest.find("kadenzo.ibk): No such file or directory"), std::string::npos) << rest;
}
#endif

TEST_F(ProgramRunTest, TerminationSignalEndsTheRunInOrder) {
    const std::string d = dir.string();
    test::RunningProgram running = test::start_program({kProgram, "--headless", "-debug"}, d);
    // debug.kdz is written near the end of start-up.
    for (int i = 0; i < 400 && !fs::exists(dir / "debug.kdz"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "debug.kdz"));
    ::kill(running.pid, SIGTERM);
    const test::ProgramRun run = test::finish_program(running);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string log = read("kadenzo-midi.log");
    EXPECT_EQ(log.substr(log.rfind('#')), "# closed\n");  // the driver was closed
    EXPECT_FALSE(fs::exists(dir / "error.kdz"));           // nothing had changed
}

// SIGTERM with changed work, in the window as without one: the work is
// saved in error.kdz and the same line says so. The window runs on a
// private Xvfb display; a click on the first cell of the pattern grid
// changes the work there, a tapped cell in the headless run's script.
TEST_F(ProgramRunTest, TerminationWithChangedWorkSaysWhereTheWorkWent) {
    const std::string line = "Kadenzo was told to end (signal 15): your changed work has been saved in error.kdz.\n";
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "headless");
        fs::remove(dir / "error.kdz");
        fs::remove(dir / "debug.kdz");
        std::unique_ptr<test::XvfbDisplay> display;
        std::vector<std::string> args{kProgram, "-debug"};
        std::vector<std::string> environment{"SDL_AUDIODRIVER=dummy"};
        if (window) {
            display = std::make_unique<test::XvfbDisplay>();
            if (!display->ok()) GTEST_SKIP() << "no Xvfb";
            environment.push_back(display->env());
            // The X server's client libraries leave a few allocations in
            // modules they have unloaded; the leak check would end the run
            // with code 1 for them.
            environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        } else {
            args.insert(args.end(), {"--headless", "--script", script("wait 200\ntap 125 273\nwait 30000\n")});
        }
        test::RunningProgram running = test::start_program(args, dir.string(), environment);
        for (int i = 0; i < 400 && !fs::exists(dir / "debug.kdz"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (window) {
            const std::string id = display->find_window("Kadenzo");
            EXPECT_FALSE(id.empty());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!id.empty()) {
                EXPECT_TRUE(display->click(id, 125, 273));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ::kill(running.pid, SIGTERM);
        const test::ProgramRun run = test::finish_program(running);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        EXPECT_TRUE(fs::exists(dir / "error.kdz"));
    }
}

}  // namespace
}  // namespace kadenzo
