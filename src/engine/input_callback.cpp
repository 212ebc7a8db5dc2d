// The input callback and the raw input ring. The callback runs on the back
// end's input thread: it touches only the shared structure (al, its own;
// the ring's write side; the atomics) and the driver manager.
#include "engine/input_callback.h"

#include <algorithm>

#include "engine/driver_manager.h"
#include "engine/midi_bytes.h"

namespace kadenzo {

namespace {

// A Start or Continue that will start a playback on the external clock
// opens the count of the clock bytes that follow it; a Stop closes it.
void watch_start(RealtimeShared& rt, uint8_t byte) {
    if (byte == MIDI_STOP) {
        rt.start_waiting = false;
        return;
    }
    if ((byte != MIDI_START && byte != MIDI_CONTINUE) || rt.receive_start_stop.load() == 0) return;
    if (rt.playing.load() != 0 || rt.clock_source.load() != ClockSource::midi) return;
    rt.clocks_after_start = 0;
    rt.start_waiting = true;
}

void count_clock(RealtimeShared& rt, DriverManager& manager) {
    if (rt.playing.load() != 0 && rt.clock_source.load() == ClockSource::midi) {
        manager.count_external_clock();
    } else if (rt.start_waiting.load()) {
        rt.clocks_after_start.fetch_add(1);
    }
}

}  // namespace

bool raw_data_push(RealtimeShared& rt, uint8_t byte, int16_t stamp) {
    const auto size = static_cast<uint16_t>(rt.raw_data.size());
    if (size == 0) return false;
    const uint16_t write = rt.raw_write_index.load(std::memory_order_relaxed);
    const uint16_t next = static_cast<uint16_t>((write + 1) % size);
    if (next == rt.raw_read_index.load(std::memory_order_acquire)) return false;
    rt.raw_data[write] = byte;
    if (write < rt.raw_stamp.size()) rt.raw_stamp[write] = stamp;
    rt.raw_write_index.store(next, std::memory_order_release);
    return true;
}

bool raw_data_pop(RealtimeShared& rt, uint8_t& byte, int16_t* stamp) {
    const auto size = static_cast<uint16_t>(rt.raw_data.size());
    const uint16_t read = rt.raw_read_index.load(std::memory_order_relaxed);
    if (size == 0 || read == rt.raw_write_index.load(std::memory_order_acquire)) return false;
    byte = rt.raw_data[read];
    if (stamp) *stamp = read < rt.raw_stamp.size() ? rt.raw_stamp[read] : int16_t{0};
    rt.raw_read_index.store(static_cast<uint16_t>((read + 1) % size), std::memory_order_release);
    return true;
}

int raw_data_waiting(const RealtimeShared& rt) {
    const int size = static_cast<int>(rt.raw_data.size());
    if (size == 0) return 0;
    const int write = rt.raw_write_index.load(std::memory_order_acquire);
    const int read = rt.raw_read_index.load(std::memory_order_acquire);
    return (write - read + size) % size;
}

void midi_input_callback(RealtimeShared& rt, DriverManager& manager, uint16_t id, uint8_t input_mask) {
    const int room = std::min<int>(kReadBufferSize, static_cast<int>(rt.al.size()));
    const int n = std::clamp(manager.drv_read(id, rt.al.data(), room, input_mask), 0, room);
    const int16_t stamp = rt.nearest_division.load();
    uint64_t dropped = 0;
    bool stored = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t byte = rt.al[i];
        if (byte == MIDI_CLOCK) {
            count_clock(rt, manager);
            continue;
        }
        watch_start(rt, byte);
        if (raw_data_push(rt, byte, stamp))
            stored = true;
        else
            ++dropped;
    }
    if (dropped != 0) manager.count_dropped_input(dropped);
    // The page loop acts on input at once, not at its next timeout.
    if (stored) manager.wake_for_input();
}

drivers::InputCallback make_input_callback(RealtimeShared& rt, DriverManager& manager, uint16_t id,
                                           uint8_t input_mask) {
    return [&rt, &manager, id, input_mask] { midi_input_callback(rt, manager, id, input_mask); };
}

}  // namespace kadenzo
