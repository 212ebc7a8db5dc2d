// The end after a termination signal: the page loop's answer awaited, else
// the work written from the published copy and the process ended.
#include "app/end_guard.h"

#include <stdio.h>
#include <unistd.h>

#include <new>
#include <utility>

#include "formats/safe_file.h"

namespace kadenzo {

EndGuard::EndGuard(EndGuardOptions options) : options_(std::move(options)) {
    if (!options_.end_process) options_.end_process = [](int code) { ::_exit(code); };
}

void EndGuard::publish_work(std::shared_ptr<const std::vector<uint8_t>> document) {
    {
        std::lock_guard lock(mutex_);
        work_.swap(document);
    }
    // The copy it replaced is freed here, outside the lock.
}

void EndGuard::wait_for_the_end(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return closed_; });
}

void EndGuard::page_loop_ends() {
    std::unique_lock lock(mutex_);
    if (end_owner_ == Owner::watcher) wait_for_the_end(lock);
    end_owner_ = Owner::page_loop;
    changed_.notify_all();
}

void EndGuard::begin_save() {
    std::unique_lock lock(mutex_);
    if (save_owner_ == Owner::watcher) wait_for_the_end(lock);
    save_owner_ = Owner::page_loop;
    saving_ = true;
}

void EndGuard::finish_save() {
    std::lock_guard lock(mutex_);
    saving_ = false;
    changed_.notify_all();
}

void EndGuard::settle_save() {
    std::unique_lock lock(mutex_);
    if (save_owner_ == Owner::watcher) wait_for_the_end(lock);
    save_owner_ = Owner::page_loop;
    changed_.notify_all();
}

void EndGuard::exiting() {
    std::unique_lock lock(mutex_);
    if (end_owner_ == Owner::watcher || save_owner_ == Owner::watcher) wait_for_the_end(lock);
    exiting_ = true;
    changed_.notify_all();
}

void EndGuard::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void EndGuard::after_signal(int signal_number) {
    const auto raised = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    const auto over = [this] { return exiting_ || closed_; };
    changed_.wait_until(lock, raised + options_.answer_time, [&] { return over() || end_owner_ != Owner::none; });
    if (over()) return;
    // The page loop answered: its end has until the end time.
    if (end_owner_ == Owner::page_loop && changed_.wait_until(lock, raised + options_.end_time, over)) return;
    end_owner_ = Owner::watcher;
    if (save_owner_ == Owner::none) {
        save_owner_ = Owner::watcher;
        lock.unlock();
        end_now(signal_number, true);
        return;
    }
    // The page loop decided about error.kdz; a save it began is finished
    // first, as it would be by the orderly end.
    changed_.wait(lock, [&] { return over() || !saving_; });
    if (over()) return;
    lock.unlock();
    end_now(signal_number, false);
}

std::string EndGuard::forced_end_line(int signal_number, bool changed, bool saved) {
    const std::string told = "Kadenzo was told to end (signal " + std::to_string(signal_number) + ") while busy: ";
    if (!changed) return told + "it has ended at once.\n";
    return told + (saved ? "your changed work has been saved in error.kdz.\n"
                         : "your changed work could not be saved in error.kdz!\n");
}

void EndGuard::end_now(int signal_number, bool save) {
    std::shared_ptr<const std::vector<uint8_t>> work;
    if (save) {
        std::lock_guard lock(mutex_);
        work = work_;
    }
    bool saved = false;
    if (work) {
        try {
            saved = write_file_replacing(options_.error_file, *work);
        } catch (const std::bad_alloc&) {
            saved = false;
        }
    }
    // What the page loop wrote before goes out, unless it is stuck inside a
    // write itself (then it holds the stream, and waiting would hang here).
    if (::ftrylockfile(stdout) == 0) {
        std::fflush(stdout);
        ::funlockfile(stdout);
    }
    // Not through stdio: the stuck page loop may hold standard error's lock.
    const std::string line = forced_end_line(signal_number, work != nullptr, saved);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    options_.end_process(128 + signal_number);
}

}  // namespace kadenzo
