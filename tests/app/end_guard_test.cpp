// Who ends the program after a signal: the page loop when it answers, else
// the watcher, which writes the published work into error.kdz, says so on
// standard error and ends; a save the page loop has begun is never cut.
#include "app/end_guard.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "program_test_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

enum class PageLoop {
    stuck,             // never comes back to answer
    ends,              // ends in order before the watcher's time is up
    stalls_in_end,     // begins its end, then stalls before deciding about error.kdz
    stalls_in_save,    // stalls while it writes error.kdz itself
};

struct GuardCase {
    const char* what;
    PageLoop page_loop;
    bool changed;          // work published
    int end_code;          // what the watcher ended with; -1 = it left the end to the page loop
    bool watcher_saves;    // error.kdz written from the published copy
    const char* line;      // the watcher's line, "" = none
};

TEST(EndGuard, TheWatcherEndsOnlyWhatThePageLoopDoesNotAndNeverCutsASave) {
    const GuardCase cases[] = {
        {"stuck, changed work", PageLoop::stuck, true, 128 + SIGTERM, true,
         "Kadenzo was told to end (signal 15) while busy: your changed work has been saved in error.kdz.\n"},
        {"stuck, nothing changed", PageLoop::stuck, false, 128 + SIGTERM, false,
         "Kadenzo was told to end (signal 15) while busy: it has ended at once.\n"},
        {"answers", PageLoop::ends, true, -1, false, ""},
        {"answers, stalls before its save", PageLoop::stalls_in_end, true, 128 + SIGTERM, true,
         "Kadenzo was told to end (signal 15) while busy: your changed work has been saved in error.kdz.\n"},
        {"answers, stalls in its save", PageLoop::stalls_in_save, true, 128 + SIGTERM, false,
         "Kadenzo was told to end (signal 15) while busy: it has ended at once.\n"},
    };
    const fs::path dir = test::make_temp_dir();
    const std::vector<uint8_t> work{'K', 'D', 'Z', 2};
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "error.kdz");
        std::atomic<int> ended{-1};
        EndGuardOptions options;
        options.answer_time = std::chrono::milliseconds(50);
        options.end_time = std::chrono::milliseconds(150);
        options.error_file = (dir / "error.kdz").string();
        options.end_process = [&ended](int code) { ended = code; };
        EndGuard guard(options);
        if (c.changed) guard.publish_work(std::make_shared<const std::vector<uint8_t>>(work));

        // What the page loop has done by the time the watcher looks.
        if (c.page_loop != PageLoop::stuck) guard.page_loop_ends();
        if (c.page_loop == PageLoop::ends) {
            guard.settle_save();
            guard.exiting();
        }
        if (c.page_loop == PageLoop::stalls_in_save) guard.begin_save();
        testing::internal::CaptureStderr();
        std::thread watcher([&guard] { guard.after_signal(SIGTERM); });
        if (c.page_loop == PageLoop::stalls_in_save) {
            // Well past the end time: the watcher waits for the save.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            EXPECT_EQ(ended.load(), -1);
            guard.finish_save();
        }
        watcher.join();
        const std::string line = testing::internal::GetCapturedStderr();
        guard.close();

        EXPECT_EQ(ended.load(), c.end_code);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(fs::exists(dir / "error.kdz"), c.watcher_saves);
        if (c.watcher_saves) {
            EXPECT_EQ(test::file_bytes(dir / "error.kdz"), work);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace kadenzo
