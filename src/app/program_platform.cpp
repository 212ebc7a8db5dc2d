// The program's view of its platform: forwarding, the signal's quit request,
// and closing the window safely.
#include "app/program_platform.h"

#include <chrono>
#include <thread>

namespace kadenzo {

void ProgramPlatform::open(std::unique_ptr<platform::Platform> inner) {
    std::lock_guard lock(wake_mutex_);
    inner_ = std::move(inner);
}

void ProgramPlatform::close() {
    std::unique_ptr<platform::Platform> closing;
    {
        std::lock_guard lock(wake_mutex_);
        closing = std::move(inner_);
    }
    // Destroyed outside the lock: no wake() can reach it any more.
}

bool ProgramPlatform::is_open() const {
    std::lock_guard lock(wake_mutex_);
    return inner_ != nullptr;
}

void ProgramPlatform::end_by_signal(int signal_number) {
    int none = 0;
    end_signal_.compare_exchange_strong(none, signal_number);
    wake();
}

bool ProgramPlatform::poll_key(platform::Key& key) { return inner_ && inner_->poll_key(key); }

platform::MouseState ProgramPlatform::mouse() { return inner_ ? inner_->mouse() : platform::MouseState{}; }

void ProgramPlatform::warp_mouse(int x, int y) {
    if (inner_) inner_->warp_mouse(x, y);
}

bool ProgramPlatform::quit_requested() {
    if (end_signal_.load() != 0 || !inner_) return true;
    return inner_->quit_requested();
}

void ProgramPlatform::clear_quit_request() {
    if (inner_) inner_->clear_quit_request();
}

void ProgramPlatform::wait(int timeout_ms) {
    if (inner_) {
        inner_->wait(timeout_ms);
    } else {
        // Nothing to wait for once the window is gone; still never spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 1));
    }
}

void ProgramPlatform::wake() {
    std::lock_guard lock(wake_mutex_);
    if (inner_) inner_->wake();
}

void ProgramPlatform::present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) {
    if (inner_) inner_->present(fb, pointer);
}

}  // namespace kadenzo
