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
// press, release and move made while a button is held kept in order, each at
// its own position. A change the program has not read yet holds back the
// ones after it, and the next is shown only when the program waits again, so
// a press, moves and a release that arrive together (a tap, a quick drag)
// are read one by one: the press where the button went down by every read up
// to the next wait, then each move, then the release, after the last place
// the button was held. With no button held only where the pointer ends up
// matters: moves not read yet are merged, and a press takes their place.
class MouseQueue {
public:
    // Moves kept beyond this many waiting changes are merged into the last
    // one, so a flood of motion while the program is busy stays bounded.
    static constexpr std::size_t kMaxWaiting = 512;

    // The pointer moved (device pixels).
    void move(int x, int y);
    void press(int bits) { change(end_state().buttons | bits); }
    void release(int bits) { change(end_state().buttons & ~bits); }
    // The state shown now; it counts as read.
    MouseState read() {
        read_ = true;
        return shown_.state;
    }
    // At a wait: shows the next waiting change once the one shown was read;
    // true when it did, and the wait should then return at once.
    bool advance();
    // The buttons held once every waiting change is shown.
    int end_buttons() const { return end_state().buttons; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    struct Change {
        MouseState state;
        bool moved_only = false;  // a move, no button changed
    };
    const MouseState& end_state() const { return waiting_.empty() ? shown_.state : waiting_.back().state; }
    // The last change, when the program has not read it yet.
    Change* last_unread();
    void change(int buttons);
    void add(const Change& next);

    Change shown_;
    bool read_ = true;
    std::deque<Change> waiting_;
};

}  // namespace kadenzo::platform
