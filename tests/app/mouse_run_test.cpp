// The mouse through the real program, headless: taps (a press and release
// that arrive together, as from a touchpad) are clicks on the interface
// page's buttons and the pattern page's, a fast drag over the score paints
// every cell it passed over, and a quick drag whose press, moves and release
// arrive in one poll starts where the button went down, headless and in a
// window on a private X display.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "model/context.h"
#include "model/note_store.h"
#include "formats/document_file.h"
#include "program_run_util.h"
#include "xvfb_display.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

class MouseRunTest : public test::ProgramRunTest {
protected:
    MouseRunTest() { fs::copy_file(test::kRunDir / "defaults.kdz", dir / "song.kdz"); }
    std::string shot(const std::string& name) const { return "shot " + (dir / name).string() + "\n"; }
};

// Without a sound device the program starts on the interface page; a tap on
// the monitor's "Use" (its first row) and one on "OK" install it, a tap on pattern button 2
// makes it current and a tap on its first cell takes the note there away.
TEST_F(MouseRunTest, TapsAreClicksOnTheInterfaceAndPatternPages) {
    fs::copy_file(test::kRunDir / "synth.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::copy_file(test::kRunDir / "monitor.drv", dir / "monitor.drv");
    const std::string s = script("wait 300\nkey Enter\nwait 200\ntap 24 295\ntap 380 12\nwait 300\n" +
                                 shot("before.png") + "tap 624 321\ntap 125 273\nwait 200\n" + shot("after.png") +
                                 "key Alt-S\nwait 300\nkey Enter\nwait 300\nkey y\nwait 300\n");
    const test::ProgramRun run =
        test::run_program({test::kProgram, "--headless", "--script", s, "song.kdz"}, dir.string(),
                          {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(run.exit_code, 0) << run.output;

    std::ifstream monitor(test::kRunDir / "monitor.drv", std::ios::binary);
    EXPECT_EQ(read("kadenzo.sed"), std::string(std::istreambuf_iterator<char>(monitor), {}));
    Context ctx;
    ASSERT_TRUE(load_document(ctx, (dir / "song.kdz").string()).ok);
    EXPECT_EQ(ctx.settings.current_pattern, 1);
    // The tap on the first cell of pattern 2 took its note away.
    Context original;
    ASSERT_TRUE(load_document(original, (test::kRunDir / "defaults.kdz").string()).ok);
    EXPECT_GE(find_note_at(original, 1, 0, 0), 0);
    EXPECT_LT(find_note_at(ctx, 1, 0, 0), 0);
}

// One drag along row 4 from the first measure to the 28th: the script's
// drag reads the pointer only nine times, three or four measures apart.
TEST_F(MouseRunTest, AFastDragOnTheScorePaintsEveryMeasureItPassed) {
    const std::string s = script("key Alt-F2\nwait 300\ndrag 140 235 572 235\nwait 100\n" + shot("score.png") +
                                 "key Alt-S\nwait 300\nkey Enter\nwait 300\nkey y\nwait 300\n");
    const test::ProgramRun run = test::run_program({test::kProgram, "--headless", "--script", s, "song.kdz"},
                                                   dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    Context ctx;
    ASSERT_TRUE(load_document(ctx, (dir / "song.kdz").string()).ok);
    const Score& score = ctx.score;
    for (int column = 0; column < 28; ++column)
        EXPECT_EQ(score.pat[score.first_measure + column], score.first_row + 3) << "measure " << column + 1;
}

// Row 4 of the score from measure 1 to measure 5 (columns about 16 pixels
// wide from x = 133), the press, the moves and the release all in one poll:
// the run starts where the button went down, not where it came up.
constexpr int kRunFromX = 140, kRunToX = 204, kRunY = 235;

// The score of `name` holds row 4's pattern in measures 1 to 5 and, from
// measure 6 on, what the shipped document had there.
void expect_run_of_five(const std::filesystem::path& name) {
    Context ctx;
    ASSERT_TRUE(load_document(ctx, name.string()).ok) << name;
    Context original;
    ASSERT_TRUE(load_document(original, (test::kRunDir / "defaults.kdz").string()).ok);
    const Score& score = ctx.score;
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(score.pat[score.first_measure + column], score.first_row + 3) << "measure " << column + 1;
    for (int column = 5; column < 28; ++column)
        EXPECT_EQ(score.pat[score.first_measure + column], original.score.pat[score.first_measure + column])
            << "measure " << column + 1;
}

TEST_F(MouseRunTest, AQuickDragOnTheScorePaintsFromWhereTheButtonWentDown) {
    const std::string s = script("key Alt-F2\nwait 300\nquickdrag " + std::to_string(kRunFromX) + " " +
                                 std::to_string(kRunY) + " " + std::to_string(kRunToX) + " " + std::to_string(kRunY) +
                                 "\nwait 100\nkey Alt-S\nwait 300\nkey Enter\nwait 300\nkey y\nwait 300\n");
    const test::ProgramRun run = test::run_program({test::kProgram, "--headless", "--script", s, "song.kdz"},
                                                   dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    expect_run_of_five(dir / "song.kdz");
}

// The same run on the real window: xdotool sends the press, two moves and
// the release in one command. The work, changed, is saved into error.kdz
// when the program is told to end.
TEST_F(MouseRunTest, AQuickDragInTheWindowPaintsFromWhereTheButtonWentDown) {
    test::XvfbDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no Xvfb";
    // -debug: the report written at the end of start-up says the page loop is next.
    test::RunningProgram running = test::start_program(
        {test::kProgram, "-debug", "song.kdz"}, dir.string(),
        {"SDL_AUDIODRIVER=dummy", display.env(), "ASAN_OPTIONS=detect_leaks=0"});
    for (int i = 0; i < 400 && !fs::exists(dir / "debug.kdz"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Looked up once start-up is over: SDL may make its window again while it sets up drawing.
    const std::string id = display.find_window("Kadenzo");
    ASSERT_FALSE(id.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(display.run("xdotool key --window " + id + " alt+F2 && echo done").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(display.drag(id, {{kRunFromX, kRunY}, {(kRunFromX + kRunToX) / 2, kRunY}, {kRunToX, kRunY}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(running.pid, SIGTERM);
    const test::ProgramRun run = test::finish_program(running);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(fs::exists(dir / "error.kdz")) << run.output;
    expect_run_of_five(dir / "error.kdz");
}

// On the blank pattern grid (4 x 4 cells about 29 pixels wide from x = 110),
// a note drawn from division 1 to division 4 in one quick drag: one note of
// four divisions where the button went down.
using BlankDocumentRunTest = test::ProgramRunTest;

TEST_F(BlankDocumentRunTest, AQuickDragOnThePatternGridLengthensTheNoteFromWhereTheButtonWentDown) {
    const std::string s = script("key F1\nquickdrag 125 273 212 273\nwait 100\n"
                                 "key Alt-S\nwait 100\ntype \"song\"\nkey Enter\nwait 100\n");
    const test::ProgramRun run = test::run_program({test::kProgram, "--headless", "--script", s}, dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    Context ctx;
    ASSERT_TRUE(load_document(ctx, (dir / "song.kdz").string()).ok);
    ASSERT_EQ(ctx.patterns[0].note_count, 1);
    const Note& n = note_at(ctx, 0, 0);
    EXPECT_EQ(n.line, 0);
    EXPECT_EQ(n.start, 0);
    EXPECT_EQ(n.length, 4);
}

}  // namespace
}  // namespace kadenzo
