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

// The mouse as the program sees it: the pointer and the buttons, with every
// press and release kept in order. A change the program has not read yet
// holds back the ones after it, and the next is shown only when the program
// waits again, so a press and release that arrive together (a tap) are read
// as pressed by every read up to the next wait, then as released: the loops
// that read the mouse and then track the held button see the whole click.
class MouseQueue {
public:
    // The pointer moved (device pixels); shown at once unless changes wait.
    void move(int x, int y);
    void press(int bits) { change(end_buttons() | bits); }
    void release(int bits) { change(end_buttons() & ~bits); }
    // The state shown now; it counts as read.
    MouseState read() {
        read_ = true;
        return shown_;
    }
    // At a wait: shows the next waiting change once the one shown was read;
    // true when it did, and the wait should then return at once.
    bool advance();
    // The buttons held once every waiting change is shown.
    int end_buttons() const { return waiting_.empty() ? shown_.buttons : waiting_.back().buttons; }

private:
    void change(int buttons);

    MouseState shown_;
    bool read_ = true;
    int x_ = 0;
    int y_ = 0;
    std::deque<MouseState> waiting_;
};

}  // namespace kadenzo::platform
