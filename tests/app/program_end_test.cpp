// How a run ends: a fatal error with and without the emergency save, a
// termination signal, and a closed window (or an ended script) answered like
// Alt-Q. Every end releases the clock and the driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "model/fatal.h"
#include "model/note_store.h"
#include "formats/document_file.h"
#include "program_test_util.h"

namespace kadenzo {
namespace {

using test::ProgramTest;

// Work that can be recognised in error.kdz.
void change_work(Context& ctx) {
    ASSERT_TRUE(insert_note(ctx, 3, 7, 5, 2, 6, false));
    std::snprintf(ctx.patterns[3].name.data(), ctx.patterns[3].name.size(), "%s", "Unsaved");
    ctx.settings.work_changed = 1;
}

// error.kdz loaded into a fresh context holds that work.
void expect_error_file_holds_the_work(const std::filesystem::path& dir) {
    Context loaded;
    const ReadResult r = load_document(loaded, (dir / "error.kdz").string());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_STREQ(loaded.patterns[3].name.data(), "Unsaved");
    ASSERT_EQ(loaded.patterns[3].note_count, 1);
    const Note& n = loaded.store.pool[loaded.patterns[3].notes];
    EXPECT_EQ(n.line, 7);
    EXPECT_EQ(n.start, 5);
    EXPECT_EQ(n.length, 2);
    EXPECT_EQ(n.loudness, 6);
}

// The pattern page that changes the work and goes on to the (plain) score
// page, since the page loop starts with the work unchanged.
class ChangingPage final : public ui::Page {
public:
    explicit ChangingPage(Program& program) : ui::Page(*program.tk, PageId::pattern, {}), program_(program) {}
    PageId run(PageId) override {
        program_.ctx->settings.current_page = page_value(PageId::pattern);
        change_work(*program_.ctx);
        return PageId::score;
    }
    void redraw(const gfx::Rect*, int) override {}

private:
    void open() override {}
    ui::NextPage on_key(int, bool) override { return ui::kStay; }
    ui::NextPage on_mouse(int) override { return ui::kStay; }
    Program& program_;
};

std::string last_line(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

// The driver has been closed (the monitor's log says so) and the clock stopped.
void expect_released(Program& program, const std::filesystem::path& dir) {
    EXPECT_EQ(program.ctx->drv.driver_ready, 0);
    EXPECT_EQ(program.playback->manager.loaded_count(), 0);
    EXPECT_FALSE(program.playback->engine.thread.running());
    EXPECT_EQ(last_line(dir / "kadenzo-midi.log"), "# closed");
}

TEST_F(ProgramTest, FatalWithTheSaveFlagWritesALoadableErrorFileAndWithoutItNothing) {
    install_monitor_driver();
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "no save");
        std::filesystem::remove(dir / "error.kdz");
        ASSERT_EQ(start(), -1);
        ASSERT_EQ(ctx().drv.driver_ready, 1);
        change_work(ctx());
        testing::internal::CaptureStdout();
        int code = -1;
        try {
            fatal(ctx(), "Program Flaw: k_getnoteptr()", save);
        } catch (const test::ExitCalled& e) {
            code = e.code;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1);
        expect_released(*program, dir);
        EXPECT_FALSE(program->platform.is_open());  // the window closed before the message
        if (save) {
            EXPECT_EQ(out.rfind("FATAL Error: Program Flaw: k_getnoteptr()\n\nAvailable Memory: ", 0), 0u) << out;
            EXPECT_NE(out.find("error.kdz"), std::string::npos);
            EXPECT_EQ(buffer_name(ctx().settings.file_name), "error.kdz");
            expect_error_file_holds_the_work(dir);
        } else {
            EXPECT_EQ(out, "FATAL Error: Program Flaw: k_getnoteptr()\n");
            EXPECT_FALSE(std::filesystem::exists(dir / "error.kdz"));
        }
        program.reset();
    }
}

struct SignalCase {
    int signal_number;
    bool changed;
};

TEST_F(ProgramTest, TerminationSignalEndsInOrderSavingChangedWork) {
    install_monitor_driver();
    const SignalCase cases[] = {{SIGTERM, true}, {SIGINT, true}, {SIGHUP, false}};
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.signal_number);
        std::filesystem::remove(dir / "error.kdz");
        ASSERT_EQ(start(), -1);
        if (c.changed) program->set_page(PageId::pattern, std::make_unique<ChangingPage>(*program));
        // The program is headless without a script: only the signal can end it.
        ASSERT_EQ(::kill(::getpid(), c.signal_number), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_pages(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        expect_released(*program, dir);
        if (c.changed) {
            EXPECT_NE(out.find("signal " + std::to_string(c.signal_number)), std::string::npos) << out;
            expect_error_file_holds_the_work(dir);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / "error.kdz"));
        }
        program.reset();
    }
}

struct QuitCase {
    const char* what;
    bool changed;
    const char* script;  // taken from the end of start-up on
    bool error_file;
};

TEST_F(ProgramTest, AClosedWindowIsAnsweredLikeAltQAndAnEndedScriptEndsInOrder) {
    install_monitor_driver();
    const QuitCase cases[] = {
        {"unchanged work quits at once", false, "quit\nwait 5000\n", false},
        {"changed work, Q discards it", true, "quit\nkey q\nwait 5000\n", false},
        {"changed work, Esc stays; the ended script saves it", true, "quit\nkey Esc\n", true},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "error.kdz");
        ASSERT_EQ(start({}, c.script), -1);
        if (c.changed) program->set_page(PageId::pattern, std::make_unique<ChangingPage>(*program));
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_pages(), 0);
        testing::internal::GetCapturedStdout();
        expect_released(*program, dir);
        EXPECT_EQ(std::filesystem::exists(dir / "error.kdz"), c.error_file);
        if (c.error_file) expect_error_file_holds_the_work(dir);
        program.reset();
    }
}

}  // namespace
}  // namespace kadenzo
