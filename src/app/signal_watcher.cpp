// The signal watcher's thread.
#include "app/signal_watcher.h"

namespace kadenzo {

// The set is rebuilt on every call, so the constructor and the watcher thread each get their own
// copy of the same three signals.
sigset_t SignalWatcher::watched() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

SignalWatcher::SignalWatcher(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
    const sigset_t set = watched();
    // The block comes before the thread starts because the new thread inherits this mask; the
    // signals then stay pending for sigwait and do not reach their default action.
    pthread_sigmask(SIG_BLOCK, &set, &old_mask_);
    thread_ = std::thread([this] { watch(); });
}

SignalWatcher::~SignalWatcher() {
    // Set before the wake-up signal, so watch() returns on that signal instead of passing it to
    // on_signal.
    stopping_ = true;
    // The watcher's own copy of a watched signal ends its sigwait.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

void SignalWatcher::watch() {
    const sigset_t set = watched();
    for (;;) {
        int signal_number = 0;
        // A failed sigwait is retried.
        if (sigwait(&set, &signal_number) != 0) continue;
        if (stopping_) return;
        if (on_signal_) on_signal_(signal_number);
    }
}

void ignore_write_signals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace kadenzo
