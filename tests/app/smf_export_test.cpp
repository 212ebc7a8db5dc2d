// MIDI files from the real program: the command-line export of the default
// document in every layout without a window, its failures (one line and a
// non-zero exit code, no file), and the save dialog opened with Alt-F on the
// pattern page of a scripted session.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../files/smf_test_util.h"
#include "formats/document_file.h"
#include "formats/smf_data.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

using test::kProgram;
using test::kRunDir;
// No display at all: the export must not need one.
const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen-none"};

// Each test gets its own temporary directory holding defaults.kdz and the monitor driver, and the
// directory is removed afterwards.
class SmfExportTest : public ::testing::Test {
protected:
    SmfExportTest() : dir(test::make_temp_dir()) {
        fs::copy_file(kRunDir / "defaults.kdz", dir / "defaults.kdz");
        // The driver is installed under the name kadenzo.sed, the file that the start-up tests
        // remove to run without a driver.
        fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed");
    }
    ~SmfExportTest() override {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Puts the program path in front as argv[0], because execv runs args[0], and always runs it
    // with kNoDisplay.
    test::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), kProgram);
        return test::run_program(args, dir.string(), kNoDisplay);
    }
    // The names are sorted so that two listings of the same directory compare equal whatever order
    // the directory iterator gives.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
};

// Exports the default document once per layout to "<layout name>.mid". Each export must print
// nothing, have a header of that layout's format, declare as many tracks as it holds and contain
// more than 100 note ons.
TEST_F(SmfExportTest, TheDefaultDocumentInEveryLayout) {
    for (int layout = 0; layout < kSmfLayoutCount; ++layout) {
        const std::string name = smf_layout(layout).name;
        SCOPED_TRACE(name);
        const test::ProgramRun r = run({"--export-midi", name + ".mid", "--layout", name, "defaults.kdz"});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, "");
        const auto lines = test::midicsv_lines((dir / (name + ".mid")).string());
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines[0].starts_with("0,0,Header," + std::to_string(smf_layout(layout).format) + ","));
        EXPECT_EQ(test::tracks_found(lines), test::header_tracks(lines));
        int notes = 0;
        for (const std::string& l : lines) notes += l.find(",Note_on_c,") != std::string::npos;
        EXPECT_GT(notes, 100);
    }
    // Without a document or a layout: defaults.kdz, and the score as format 0.
    fs::rename(dir / "score-format-0.mid", dir / "explicit.mid");
    ASSERT_EQ(run({"--export-midi", "score-format-0.mid"}).exit_code, 0);
    EXPECT_EQ(test::read_bytes((dir / "score-format-0.mid").string()), test::read_bytes((dir / "explicit.mid").string()));
}

// Makes empty.kdz, a document whose score lists no pattern, for the "doesn't have any" case.
TEST_F(SmfExportTest, FailuresSayWhyInOneLineAndWriteNothing) {
    {
        auto ctx = test::make_context();
        ctx->score.pat[0] = -1;
        const fs::path previous = fs::current_path();
        // k_save_file writes to file_name relative to the current directory, so the directory is
        // switched for the save. It is restored before the ASSERT, so a failure cannot leave it
        // changed.
        fs::current_path(dir);
        test::set_name(ctx->settings.file_name, "empty.kdz");
        const int saved = k_save_file(*ctx);
        fs::current_path(previous);
        ASSERT_EQ(saved, 0);
    }
    // A named pipe as the target must be reported as unwritable and left in place.
    ASSERT_EQ(::mkfifo((dir / "p.mid").c_str(), 0644), 0);
    // This listing already holds empty.kdz and p.mid, so every case must leave the directory
    // exactly as it is.
    const std::vector<std::string> before = files();
    const struct {
        std::vector<std::string> args;
        int code;
        std::string says;
    } cases[] = {
        {{"--export-midi", "x.mid", "lost.kdz"}, 1, "kadenzo: can't read the document lost.kdz"},
        {{"--export-midi", "x.mid", "--layout", "format-9"}, 2, "kadenzo: no layout \"format-9\""},
        {{"--export-midi", "p.mid"}, 1, "kadenzo: Can't write to file p.mid"},  // a named pipe
        {{"--export-midi", "x.mid", "--render-wav", "x.wav"}, 2,
         "kadenzo: --export-midi and --render-wav can't be given together"},
        {{"--export-midi", "x.mid", "--pattern", "2"}, 2, "kadenzo: --pattern goes with --render-wav"},
        {{"--export-midi", "x.mid", "--seed", "7"}, 2, "kadenzo: --seed goes with --render-wav"},
        {{"--bars", "2"}, 2, "kadenzo: --bars goes with --render-wav"},
        {{"--export-midi", "nowhere/x.mid"}, 1, "kadenzo: Can't write to file nowhere/x.mid"},
        {{"--export-midi", "x.mid", "empty.kdz"}, 1, "kadenzo: Sorry...The score doesn't have any"},
        {{"--export-midi"}, 2, "kadenzo: --export-midi needs a file name"},
        {{"--layout", "score-format-0"}, 2, "kadenzo: --layout goes with --export-midi"},
    };
    // In the table, file and document failures exit with 1 and wrong use of the options exits with
    // 2. Each case must print its reason on exactly one line and add or remove no file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const test::ProgramRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_TRUE(r.output.starts_with(c.says)) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(files(), before);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "p.mid"));  // left as it was, not replaced by a plain file
}

TEST_F(SmfExportTest, AltFOnThePatternPageSavesTheScore) {
    const std::string script = (dir / "session.kds").string();
    // The script opens the save dialog with Alt-F, types the name "beat" and confirms, then quits.
    std::ofstream(script) << "key Alt-F\nwait 100\ntype \"beat\"\nkey Enter\nwait 100\nquit\n";
    const test::ProgramRun r = test::run_program({kProgram, "--headless", "--script", script}, dir.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto lines = test::midicsv_lines((dir / "beat.mid").string());
    ASSERT_FALSE(lines.empty());
    // Format 0 with a single track, as the header's second and third fields say.
    EXPECT_TRUE(lines[0].starts_with("0,0,Header,0,1,"));
    EXPECT_EQ(test::tracks_found(lines), 1);
    int notes = 0;
    for (const std::string& l : lines) notes += l.find(",Note_on_c,") != std::string::npos;
    EXPECT_GT(notes, 100);
}

}  // namespace
}  // namespace kadenzo
