// The mouse through the real program, headless: taps (a press and release
// that arrive together, as from a touchpad) are clicks on the interface
// page's buttons and the pattern page's, and a fast drag over the score
// paints every cell it passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/context.h"
#include "core/note_store.h"
#include "files/document_file.h"
#include "program_run_util.h"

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

}  // namespace
}  // namespace kadenzo
