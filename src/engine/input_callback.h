// MIDI input from the driver: the routine the driver calls on its input thread
// whenever bytes wait, and the ring of raw bytes it fills for the page loops.
#pragma once

#include <cstdint>

#include "model/realtime_shared.h"
#include "drivers/core/driver_backend.h"

namespace kadenzo {

class DriverManager;

// The ring rt.raw_data: one producer (the input callback) advances the
// write index, one consumer (the MIDI input poll) the read index. A full ring
// keeps its unread bytes and drops the new one (push returns false), so one
// slot always stays empty and 1023 bytes can wait.
// Each byte carries the stamp it arrived with (the nearest division then).
bool raw_data_push(RealtimeShared& rt, uint8_t byte, int16_t stamp = 0);
bool raw_data_pop(RealtimeShared& rt, uint8_t& byte, int16_t* stamp = nullptr);
int raw_data_waiting(const RealtimeShared& rt);

// Takes the waiting input of driver `id` with DRV_READ, 128 bytes at a time
// into rt.al, and appends every byte but 0xF8 to rt.raw_data in order.
// A 0xF8 is never stored; while playing on the external clock it is one
// external clock count for the clock engine. Bytes that find the ring full
// are counted by the manager. Each stored byte is stamped with the division
// nearest to its arrival, and stored input wakes the page loop at once.
// Clock bytes after a Start that is about to start an external-clock
// playback are counted in rt.clocks_after_start until it has started.
// It reads only the shared structure and calls only the manager.
void midi_input_callback(RealtimeShared& rt, DriverManager& manager, uint16_t id, uint8_t input_mask);

// The routine handed over with DRV_INPUT_ON for driver `id` and the input
// ports of `input_mask` (they change only between DRV_INPUT_OFF and ON).
drivers::InputCallback make_input_callback(RealtimeShared& rt, DriverManager& manager, uint16_t id,
                                           uint8_t input_mask);

}  // namespace kadenzo
