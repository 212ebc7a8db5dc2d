// Incoming MIDI bytes between a back end's input thread and the program: a
// bounded byte queue that DRV_READ empties, and the input callback that the
// input thread calls while bytes are waiting.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "drivers/core/driver_backend.h"

namespace kadenzo::drivers {

class InputQueue {
public:
    // Bytes beyond `capacity` that the program has not read are dropped (the
    // newest ones, as a full receiver would lose them) and counted.
    explicit InputQueue(std::size_t capacity = 4096);

    // DRV_INPUT_ON: from now on, delivered bytes are kept and `callback` is called.
    void set_callback(InputCallback callback);
    // DRV_INPUT_OFF: waits for a running callback to return; afterwards the
    // callback is not called, delivered bytes are dropped and waiting ones
    // discarded. Never call it from the callback.
    void clear_callback();
    bool input_on() const;

    // Input thread: keeps the bytes (only while input is on), then calls the
    // callback again and again while bytes wait and each call takes some.
    void deliver(const uint8_t* bytes, std::size_t count);
    // DRV_READ: up to `size` bytes in the order they arrived.
    int read(uint8_t* buffer, int size);

    std::size_t waiting() const;
    std::size_t dropped() const;

private:
    void run_callback();

    const std::size_t capacity_;
    mutable std::mutex bytes_mutex_;
    std::deque<uint8_t> bytes_;
    std::size_t dropped_ = 0;
    bool input_on_ = false;

    // The callback runs without any of the queue's locks held: it calls
    // into the driver manager, whose table lock the foreground may hold
    // while it turns input off here. `calling_` marks a running callback;
    // the callback is replaced or cleared only while none runs.
    std::mutex callback_mutex_;
    std::condition_variable callback_done_;
    InputCallback callback_;
    bool calling_ = false;
    bool call_again_ = false;
};

}  // namespace kadenzo::drivers
