// The MIDI system bytes the engine sends and reads: clock, start, continue,
// stop, system exclusive and active sensing. One set for every file of the
// engine, which the sanitizer builds compile several to a unit.
#pragma once

#include <cstdint>

namespace kadenzo {

inline constexpr uint8_t MIDI_SYSEX = 0xF0;
inline constexpr uint8_t MIDI_SYSEX_END = 0xF7;
inline constexpr uint8_t MIDI_CLOCK = 0xF8;
inline constexpr uint8_t MIDI_START = 0xFA;
inline constexpr uint8_t MIDI_CONTINUE = 0xFB;
inline constexpr uint8_t MIDI_STOP = 0xFC;
inline constexpr uint8_t MIDI_ACTIVE_SENSING = 0xFE;

}  // namespace kadenzo
