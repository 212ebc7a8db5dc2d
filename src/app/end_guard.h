// Who ends the program after a termination signal. The signal watcher raises
// the quit request and then waits here: a page loop that answers (it begins
// the orderly end within a second) ends the program itself, saving changed
// work into error.kdz as it always did. A page loop that does not answer is
// stuck (a spinning computation, a device that never answers), and the
// watcher ends the process itself: it writes the last copy of the work the
// page loop published between two actions, says so in one line on standard
// error and ends without running anything of the page loop's.
//
// The copy is taken by the page loop after each action it finished, when
// nothing of the document is half changed; the live document is never read
// from another thread. Every end claims its part here first, so that the page
// loop and the watcher never both write error.kdz or both end the process:
// a page loop that comes to an end the watcher has taken waits for the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kadenzo {

struct EndGuardOptions {
    // How long the page loop has to begin the orderly end after a signal.
    std::chrono::milliseconds answer_time{1000};
    // How long after the signal an orderly end may take before the process
    // is ended where it stands (a save in progress is finished first).
    std::chrono::milliseconds end_time{2000};
    std::string error_file = "error.kdz";
    // Ends the process with the code without running anything more (tests
    // give their own, which returns).
    std::function<void(int)> end_process;
};

class EndGuard {
public:
    explicit EndGuard(EndGuardOptions options = {});
    EndGuard(const EndGuard&) = delete;
    EndGuard& operator=(const EndGuard&) = delete;

    // --- Page loop ---
    // The work as it stands between two actions: the bytes of the document
    // file, or null when nothing has changed since the last save.
    void publish_work(std::shared_ptr<const std::vector<uint8_t>> document);
    // The page loop begins an end (orderly, fatal or a quit).
    void page_loop_ends();
    // The page loop writes error.kdz itself (begin ... finish), or has
    // settled that nothing is to be saved (a quit after the work question).
    void begin_save();
    void finish_save();
    void settle_save();
    // The process ends now (its code is the page loop's).
    void exiting();
    // The program is being taken down without ending the process (tests):
    // a waiting watcher returns.
    void close();

    // --- Signal watcher ---
    // After signal_number was raised as a quit request: returns when the page
    // loop has ended or is ending the process; otherwise ends the process.
    void after_signal(int signal_number);

    // The line the watcher writes when it ends the process itself.
    static std::string forced_end_line(int signal_number, bool changed, bool saved);

private:
    enum class Owner { none, page_loop, watcher };

    // Waits for the watcher's end (the page loop's calls after it took over).
    void wait_for_the_end(std::unique_lock<std::mutex>& lock);
    // Writes the published work if asked, says so and ends the process.
    void end_now(int signal_number, bool save);

    EndGuardOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<const std::vector<uint8_t>> work_;
    Owner end_owner_ = Owner::none;
    Owner save_owner_ = Owner::none;
    bool saving_ = false;
    bool exiting_ = false;
    bool closed_ = false;
};

}  // namespace kadenzo
