// Input state shared by the window and the headless platform: the keyboard
// buffer and the mouse buttons as the program reads them.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/platform.h"

namespace kadenzo::platform {

// The type-ahead buffer. Like the BIOS buffer it is bounded, so keys that
// auto-repeat while the program is busy do not replay for seconds after.
class KeyBuffer {
public:
    explicit KeyBuffer(std::size_t capacity) : capacity_(capacity) {}
    // False (and the key dropped) when the buffer is full.
    bool push(Key key);
    bool pop(Key& key);
    std::size_t size() const { return keys_.size(); }

private:
    std::size_t capacity_;
    std::deque<Key> keys_;
};

// Button bits (4 left, 2 middle, 1 right) as the program sees them: a press
// is reported by at least one read even when the release came before it.
class MouseButtons {
public:
    void press(int bits) {
        held_ |= bits;
        unreported_ |= bits;
    }
    void release(int bits) { held_ &= ~bits; }
    // The buttons held now, plus those pressed since the last read.
    int read() {
        const int result = held_ | unreported_;
        unreported_ = 0;
        return result;
    }
    int held() const { return held_; }

private:
    int held_ = 0;
    int unreported_ = 0;
};

}  // namespace kadenzo::platform
