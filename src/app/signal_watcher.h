// Termination signals (SIGINT, SIGTERM, SIGHUP) taken on a thread of their
// own instead of in a handler: the signals are blocked in the thread that
// builds the watcher, so every thread started afterwards (clock, drivers,
// window system) inherits the block, and one thread waits for them with
// sigwait and may then do what a handler could not (lock, wake the loop).
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kadenzo {

class SignalWatcher {
public:
    // on_signal runs on the watcher's thread with the signal's number.
    explicit SignalWatcher(std::function<void(int)> on_signal);
    // Stops the thread and gives the building thread its old signal mask.
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // The signals watched.
    static sigset_t watched();

private:
    void watch();

    std::function<void(int)> on_signal_;
    sigset_t old_mask_{};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// SIGXFSZ and SIGPIPE ignored for the whole process: a write past the
// file-size limit or into a pipe whose reader has gone then fails (EFBIG,
// EPIPE) like any other failed write, and the work is not lost with the
// process.
void ignore_write_signals();

}  // namespace kadenzo
