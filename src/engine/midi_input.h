// MIDI input in the page loops: the raw bytes the input callback collected
// are taken here, Start/Continue/Stop act on transport, the rest is parsed
// into three-byte events with running status, and the events are recorded
// into the pattern on screen or steer play, pattern and tempo.
#pragma once

#include <array>
#include <cstdint>

namespace kadenzo {

struct MidiControl;
struct Playback;
struct Settings;

using MidiEvent = std::array<uint8_t, 3>;  // status, data 1, data 2

// First the tempo source's start, stop and tempo (sync_transport_poll). Then
// empties rt.raw_data: real-time Start, Continue and Stop start or stop
// playback when "Receive Start/Stop" is on, Active Sensing is dropped, every
// other byte is parsed; then, with the ring empty, the parsed events are
// handled. Run by the pattern and score page loops.
void midi_input_poll(Playback& pb);

// One byte into the running-status parser; complete messages go into the
// xevent que. System Exclusive is skipped whole and keeps the running status.
// A message's stamp is that of its last byte.
void midi_parse(MidiControl& mctrl, uint8_t byte, int16_t stamp = 0);

// The oldest parsed event and its stamp; false when none waits.
bool xevent_pop(MidiControl& mctrl, MidiEvent& event, int16_t* stamp = nullptr);
bool xevent_waiting(const MidiControl& mctrl);

// Every waiting event: recorded while recording on the pattern page during
// play, else used for external control when it is on, else dropped.
void midi_events(Playback& pb);

// The loudness index whose velocity is nearest (the lowest index on a tie).
int loudness_for_velocity(const Settings& settings, int velocity);

}  // namespace kadenzo
