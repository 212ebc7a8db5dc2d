// The input side of every back end: bytes kept in arrival order and handed to
// the program through its callback and DRV_READ.
#include "drivers/core/input_queue.h"

#include <algorithm>
#include <utility>

namespace kadenzo::drivers {

InputQueue::InputQueue(std::size_t capacity) : capacity_(capacity) {}

void InputQueue::set_callback(InputCallback callback) {
    {
        std::unique_lock lock(callback_mutex_);
        callback_done_.wait(lock, [this] { return !calling_; });
        callback_ = std::move(callback);
    }
    std::lock_guard lock(bytes_mutex_);
    input_on_ = true;
}

void InputQueue::clear_callback() {
    {
        std::lock_guard lock(bytes_mutex_);
        input_on_ = false;
        bytes_.clear();
    }
    std::unique_lock lock(callback_mutex_);
    callback_done_.wait(lock, [this] { return !calling_; });
    callback_ = nullptr;
}

bool InputQueue::input_on() const {
    std::lock_guard lock(bytes_mutex_);
    return input_on_;
}

void InputQueue::deliver(const uint8_t* bytes, std::size_t count) {
    {
        std::lock_guard lock(bytes_mutex_);
        if (!input_on_) return;
        std::size_t room = capacity_ - std::min(capacity_, bytes_.size());
        std::size_t kept = std::min(room, count);
        bytes_.insert(bytes_.end(), bytes, bytes + kept);
        dropped_ += count - kept;
    }
    run_callback();
}

void InputQueue::run_callback() {
    {
        std::lock_guard lock(callback_mutex_);
        if (!callback_) return;
        // Another delivery is in the callback: it goes round once more.
        if (calling_) {
            call_again_ = true;
            return;
        }
        calling_ = true;
    }
    for (;;) {
        // A callback that takes nothing would otherwise be called for ever.
        // Input turned off meanwhile discards what waits, which ends the loop.
        for (std::size_t before = waiting(); before > 0; before = waiting()) {
            callback_();
            if (waiting() >= before) break;
        }
        std::lock_guard lock(callback_mutex_);
        if (!call_again_) {
            calling_ = false;
            break;
        }
        call_again_ = false;
    }
    callback_done_.notify_all();
}

int InputQueue::read(uint8_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::lock_guard lock(bytes_mutex_);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), bytes_.size());
    std::copy_n(bytes_.begin(), n, buffer);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}

std::size_t InputQueue::waiting() const {
    std::lock_guard lock(bytes_mutex_);
    return bytes_.size();
}

std::size_t InputQueue::dropped() const {
    std::lock_guard lock(bytes_mutex_);
    return dropped_;
}

}  // namespace kadenzo::drivers
