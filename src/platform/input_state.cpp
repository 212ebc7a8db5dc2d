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

MouseQueue::Change* MouseQueue::last_unread() {
    if (!waiting_.empty()) return &waiting_.back();
    return read_ ? nullptr : &shown_;
}

void MouseQueue::move(int x, int y) {
    const MouseState end = end_state();
    if (end.x == x && end.y == y) return;
    Change* last = last_unread();
    // With no button held a move not read yet only moves on; with one held
    // every move counts (the pages follow the path of a drag), up to a flood.
    const bool merge = end.buttons == 0 || waiting_.size() >= kMaxWaiting;
    if (merge && last && last->moved_only) {
        last->state.x = x;
        last->state.y = y;
        return;
    }
    add({{x, y, end.buttons}, true});
}

void MouseQueue::change(int buttons) {
    const MouseState end = end_state();
    if (buttons == end.buttons) return;
    const Change next{{end.x, end.y, buttons}, false};
    // A move with no button held that was not read yet is lost to nothing
    // when the change takes its place: it is made at that very position.
    if (Change* last = last_unread(); last && last->moved_only && end.buttons == 0) {
        *last = next;
        return;
    }
    add(next);
}

void MouseQueue::add(const Change& next) {
    if (waiting_.empty() && read_) {
        shown_ = next;
        read_ = false;
        return;
    }
    waiting_.push_back(next);
}

bool MouseQueue::advance() {
    if (!read_ || waiting_.empty()) return false;
    shown_ = waiting_.front();
    waiting_.pop_front();
    read_ = false;
    return true;
}

}  // namespace kadenzo::platform
