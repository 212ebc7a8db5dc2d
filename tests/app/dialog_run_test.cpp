// The meter and kit dialogs through the real program, headless: a script
// opens them with their Alt keys, edits, presses "OK" and saves the
// document, which the test then reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/context.h"
#include "model/note_store.h"
#include "formats/document_file.h"
#include "platform/png_file.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

using test::kProgram;
using test::kRunDir;

std::string backspaces(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "key Backspace\n";
    return keys;
}

class DialogRunTest : public ::testing::Test {
protected:
    DialogRunTest() : dir(test::make_temp_dir()) { fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed"); }
    ~DialogRunTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the session, which ends by saving the document as out.kdz, and
    // loads what was saved.
    void run_and_load(const std::string& session) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << session << "key Alt-S\nwait 100\ntype \"out.kdz\"\nkey Enter\nwait 200\n";
        const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", path}, dir.string());
        ASSERT_EQ(run.exit_code, 0) << run.output;
        const ReadResult loaded = load_document(saved, (dir / "out.kdz").string());
        ASSERT_TRUE(loaded.ok) << loaded.message;
    }

    fs::path dir;
    Context saved;
};

// Alt-T: pattern 1 becomes 3 beats of 4 divisions; the note drawn on beat 4
// (division 12) moves to division 9 with "Start Times" rescaled.
TEST_F(DialogRunTest, AltTChangesTheMeterAndRescalesTheNotes) {
    const std::string d = dir.string();
    run_and_load("key F1\nclick 472 273\nwait 100\nkey Alt-T\nwait 100\nshot " + d +
                 "/meter.png\nclick 512 244\nclick 405 61\nwait 100\n");
    EXPECT_EQ(saved.patterns[0].beats_per_measure, 3);
    EXPECT_EQ(saved.patterns[0].divisions_per_beat, 4);
    EXPECT_EQ(saved.patterns[1].beats_per_measure, 4);
    ASSERT_EQ(saved.patterns[0].note_count, 1);
    EXPECT_EQ(note_at(saved, 0, 0).start, 9);
    EXPECT_EQ(note_at(saved, 0, 0).length, 1);
    // The dialog showed "Start Times" on: its option mark in the drawing colour.
    platform::Picture meter;
    ASSERT_EQ(platform::read_png((dir / "meter.png").string(), meter), "");
    const gfx::Rgb mark = meter.at(306, 347 - 188);
    EXPECT_TRUE(mark.r == 0 && mark.g == 0 && mark.b == 0);
}

// Alt-K: line 1 of pattern 1 becomes "Kick" on channel 10, key 36, port 3.
TEST_F(DialogRunTest, AltKEditsTheCurrentPatternsKit) {
    const std::string d = dir.string();
    run_and_load("key Alt-K\nwait 100\nshot " + d + "/kit.png\n"
                 "click 196 274\n" + backspaces(6) + "type \"Kick\"\nkey Enter\nclick 273 274\ntype \"10\"\nkey Enter\n"
                 "click 313 274\ntype \"36\"\nkey Enter\nclick 360 274\ntype \"3\"\nkey Enter\n"
                 "click 491 91\nwait 100\n");
    const PatternLine& line = saved.patterns[0].lines[0];
    EXPECT_STREQ(line.name.data(), "Kick");
    EXPECT_EQ(line.channel, 9);
    EXPECT_EQ(line.key, 36);
    EXPECT_EQ(line.port_mask, 0b100);
    EXPECT_STREQ(saved.patterns[0].lines[1].name.data(), "Line 2");
    EXPECT_STREQ(saved.patterns[1].lines[0].name.data(), "Line 1");
}

// The shipped kits load through "Load Drum Kit" (Alt-H) into pattern 1.
TEST_F(DialogRunTest, AShippedKitLoadsThroughAltH) {
    for (const char* kit : {"gm.kit", "rock.kit", "electro.kit", "latin.kit"}) fs::copy_file(kRunDir / kit, dir / kit);
    run_and_load("key Alt-H\nwait 100\nclick 502 268\ntype \"latin.kit\"\nkey Enter\nwait 100\n");
    EXPECT_STREQ(saved.patterns[0].lines[0].name.data(), "Hi Conga");
    EXPECT_EQ(saved.patterns[0].lines[0].channel, 9);
    EXPECT_EQ(saved.patterns[0].lines[0].key, 63);
    EXPECT_STREQ(saved.patterns[1].lines[0].name.data(), "Line 1");
}

}  // namespace
}  // namespace kadenzo
