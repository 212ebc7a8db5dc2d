// The keyboard buffer.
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

}  // namespace kadenzo::platform
