// What a note sends: whether its line sounds at all (mute and solo), and the
// key, velocity, status byte and ports of its note on. Shared by playback and
// the MIDI file writer.
#pragma once

#include <cstdint>

#include "model/document.h"

namespace kadenzo {

struct NoteOutput {
    int key;        // 0..127
    int velocity;   // 0..127
    int status;     // 0x90 OR channel
    uint16_t ports; // output port mask
};

// A soloed pattern plays only its solo line, whatever the mute flags say.
bool line_audible(const Pattern& pattern, int line);

// Output values of a note at loudness index `loudness` on the given line
// (a note's own loudness, or the line's fill loudness for auto fill).
NoteOutput note_output(const Settings& settings, const Pattern& pattern, int line, int loudness);

}  // namespace kadenzo
