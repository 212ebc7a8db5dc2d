// The keyboard buffer and the queue of mouse changes.
#include "platform/input_state.h"

namespace kadenzo::platform {

bool KeyBuffer::push(Key key) {
    if (keys_.size() >= capacity_) return false;
    keys_.push_back(key);
    return true;
}

bool KeyBuffer::pop(Key& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void MouseQueue::move(int x, int y) {
    x_ = x;
    y_ = y;
    if (!waiting_.empty()) return;
    shown_.x = x;
    shown_.y = y;
}

void MouseQueue::change(int buttons) {
    if (buttons == end_buttons()) return;
    const MouseState next{x_, y_, buttons};
    if (waiting_.empty() && read_) {
        shown_ = next;
        read_ = false;
        return;
    }
    waiting_.push_back(next);
}

bool MouseQueue::advance() {
    if (!read_) return false;
    if (waiting_.empty()) {
        // A change is shown where it happened; once read, the pointer catches up.
        shown_.x = x_;
        shown_.y = y_;
        return false;
    }
    shown_ = waiting_.front();
    waiting_.pop_front();
    read_ = false;
    return true;
}

}  // namespace kadenzo::platform
