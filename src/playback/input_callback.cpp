// The input callback and the raw input ring. The callback runs on the back
// end's input thread: it touches only mctrl.al (its own), the ring's write
// side, and the play state's atomic `playing`.
#include "playback/input_callback.h"

#include <algorithm>

#include "core/context.h"
#include "playback/driver_manager.h"

namespace kadenzo {

namespace {

constexpr uint8_t MIDI_CLOCK = 0xF8;
constexpr uint8_t MIDI_START = 0xFA;
constexpr uint8_t MIDI_CONTINUE = 0xFB;
constexpr uint8_t MIDI_STOP = 0xFC;

// A Start or Continue that will start a playback on the external clock
// opens the count of the clock bytes that follow it; a Stop closes it.
void watch_start(Context& ctx, uint8_t byte) {
    MidiControl& mctrl = ctx.mctrl;
    if (byte == MIDI_STOP) {
        mctrl.start_waiting = false;
        return;
    }
    if ((byte != MIDI_START && byte != MIDI_CONTINUE) || mctrl.receive_start_stop == 0) return;
    if (ctx.play.playing.load() != 0 || ctx.settings.clock_source != 1) return;
    mctrl.clocks_after_start = 0;
    mctrl.start_waiting = true;
}

void count_clock(Context& ctx, DriverManager& manager) {
    MidiControl& mctrl = ctx.mctrl;
    // `playing` first: clock_source is read only while playback runs,
    // when nothing changes it.
    if (ctx.play.playing.load() != 0 && ctx.settings.clock_source == 1) {
        manager.count_external_clock();
    } else if (mctrl.start_waiting.load()) {
        mctrl.clocks_after_start.fetch_add(1);
    }
}

}  // namespace

bool raw_data_push(MidiControl& mctrl, uint8_t byte, int16_t stamp) {
    const auto size = static_cast<uint16_t>(mctrl.raw_data.size());
    if (size == 0) return false;
    const uint16_t write = mctrl.raw_write_index.load(std::memory_order_relaxed);
    const uint16_t next = static_cast<uint16_t>((write + 1) % size);
    if (next == mctrl.raw_read_index.load(std::memory_order_acquire)) return false;
    mctrl.raw_data[write] = byte;
    if (write < mctrl.raw_stamp.size()) mctrl.raw_stamp[write] = stamp;
    mctrl.raw_write_index.store(next, std::memory_order_release);
    return true;
}

bool raw_data_pop(MidiControl& mctrl, uint8_t& byte, int16_t* stamp) {
    const auto size = static_cast<uint16_t>(mctrl.raw_data.size());
    const uint16_t read = mctrl.raw_read_index.load(std::memory_order_relaxed);
    if (size == 0 || read == mctrl.raw_write_index.load(std::memory_order_acquire)) return false;
    byte = mctrl.raw_data[read];
    if (stamp) *stamp = read < mctrl.raw_stamp.size() ? mctrl.raw_stamp[read] : int16_t{0};
    mctrl.raw_read_index.store(static_cast<uint16_t>((read + 1) % size), std::memory_order_release);
    return true;
}

int raw_data_waiting(const MidiControl& mctrl) {
    const int size = static_cast<int>(mctrl.raw_data.size());
    if (size == 0) return 0;
    const int write = mctrl.raw_write_index.load(std::memory_order_acquire);
    const int read = mctrl.raw_read_index.load(std::memory_order_acquire);
    return (write - read + size) % size;
}

void midi_input_callback(Context& ctx, DriverManager& manager, uint16_t id, uint8_t input_mask) {
    MidiControl& mctrl = ctx.mctrl;
    const int room = std::min<int>(kReadBufferSize, static_cast<int>(mctrl.al.size()));
    const int n = std::clamp(manager.drv_read(id, mctrl.al.data(), room, input_mask), 0, room);
    const int16_t stamp = ctx.play.nearest_division.load();
    uint64_t dropped = 0;
    bool stored = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t byte = mctrl.al[i];
        if (byte == MIDI_CLOCK) {
            count_clock(ctx, manager);
            continue;
        }
        watch_start(ctx, byte);
        if (raw_data_push(mctrl, byte, stamp))
            stored = true;
        else
            ++dropped;
    }
    if (dropped != 0) manager.count_dropped_input(dropped);
    // The page loop acts on input at once, not at its next timeout.
    if (stored) manager.wake_for_input();
}

drivers::InputCallback make_input_callback(Context& ctx, DriverManager& manager, uint16_t id,
                                           uint8_t input_mask) {
    return [&ctx, &manager, id, input_mask] { midi_input_callback(ctx, manager, id, input_mask); };
}

}  // namespace kadenzo
