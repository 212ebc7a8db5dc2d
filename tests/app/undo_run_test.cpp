// Undo and redo in the real program: typing on the notepad taken back with
// Ctrl+Z leaves no changed work behind at the end; a run broken by a cursor
// move is taken back one part at a time, and Ctrl+Y makes it again.
#include <filesystem>
#include <memory>

#include "formats/document_file.h"
#include "program_run_util.h"

namespace kadenzo::test {
namespace {

namespace fs = std::filesystem;

class UndoRunTest : public ProgramRunTest {
protected:
    UndoRunTest() { fs::copy_file(kRunDir / "defaults.kdz", dir / "song.kdz"); }
    void run(const std::string& text) {
        const ProgramRun r = run_program({kProgram, "--headless", "--script", script(text), "song.kdz"}, dir.string());
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    // The first notepad line of the work the end saved, or nullopt when
    // nothing had changed.
    std::optional<std::string> saved_line(const std::string& name = "error.kdz") {
        if (!fs::exists(dir / name)) return std::nullopt;
        Context ctx;
        const ReadResult r = load_document(ctx, (dir / name).string());
        EXPECT_TRUE(r.ok) << r.message;
        return std::string(ctx.notepad[0].data());
    }
};

TEST_F(UndoRunTest, TypingTakenBackLeavesNoChangedWork) {
    run("key Alt-F4\nwait 100\ntype \"hello\"\nkey Ctrl-Z\nwait 100\n");
    EXPECT_EQ(saved_line(), std::nullopt);
}

TEST_F(UndoRunTest, EachRunOfTypingIsOneStepAndRedoMakesItAgain) {
    const std::string two_runs = "key Alt-F4\nwait 100\ntype \"hello\"\nkey Home\ntype \"say \"\n";
    const std::string text = saved_line("song.kdz").value_or("");  // typed in front of it
    run(two_runs + "key Ctrl-Z\nwait 100\n");
    EXPECT_EQ(saved_line(), "hello" + text);
    fs::remove(dir / "error.kdz");
    run(two_runs + "key Ctrl-Z\nkey Ctrl-Z\nkey Ctrl-Y\nkey Ctrl-Y\nwait 100\n");
    EXPECT_EQ(saved_line(), "say hello" + text);
}

}  // namespace
}  // namespace kadenzo::test
