// Where the clock's counts come from. The document stores only the first
// two (its clock_source field, 0 or 1); the tempo sources are the program's
// choice and what the threads see while one is followed.
#pragma once

#include <cstdint>

namespace kadenzo {

// Where the clock's counts come from: the internal clock, the incoming MIDI
// clock, or a tempo source with a beat grid of its own (Ableton Link, the
// JACK transport), on whose grid the internal clock thread counts while the
// page loop follows the source. Only `midi` is counted from an input thread.
enum class ClockSource : int16_t { internal = 0, midi = 1, link = 2, jack_transport = 3 };

}  // namespace kadenzo
