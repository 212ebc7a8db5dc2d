// The platform as the program's loops see it: the window (or the headless
// platform) with two additions. A termination signal reads as a quit request
// that cannot be withdrawn, so every loop and dialog ends the way a closed
// window ends it and the page loop can end the program in order. And the
// window can be closed while other threads (clock, MIDI input, the signal
// watcher) may still call wake(): after close() every call does nothing.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace kadenzo {

class ProgramPlatform final : public platform::Platform {
public:
    // Takes the platform that start-up opened.
    void open(std::unique_ptr<platform::Platform> inner);
    // Closes the window (destroys the platform); quit requests then stay set.
    void close();
    bool is_open() const;

    // A termination signal arrived (any thread): the quit request is set for
    // good and a waiting foreground is woken.
    void end_by_signal(int signal_number);
    // The signal that arrived, 0 none.
    int end_signal() const { return end_signal_.load(); }

    bool poll_key(platform::Key& key) override;
    platform::MouseState mouse() override;
    void warp_mouse(int x, int y) override;
    bool quit_requested() override;
    void clear_quit_request() override;
    void wait(int timeout_ms) override;
    void wake() override;
    void present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) override;

private:
    // Guards `inner_` against close() while wake() comes from another thread;
    // the foreground's own calls need no lock.
    mutable std::mutex wake_mutex_;
    std::unique_ptr<platform::Platform> inner_;
    std::atomic<int> end_signal_{0};
};

}  // namespace kadenzo
