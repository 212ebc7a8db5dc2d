// Mute, solo and the output values of a note.
#include "model/note_output.h"

#include <algorithm>

namespace kadenzo {

bool line_audible(const Pattern& pattern, int line) {
    if (pattern.solo_line == line) return true;
    return pattern.solo_line == -1 && pattern.lines[line].muted == 0;
}

NoteOutput note_output(const Settings& settings, const Pattern& pattern, int line, int loudness) {
    const PatternLine& l = pattern.lines[line];
    // A damaged loudness index must not read past the table.
    const int index = std::clamp(loudness, 0, kLoudnessSteps - 1);
    NoteOutput out{};
    out.key = std::clamp(l.key + pattern.key_transpose, 0, 127);
    out.velocity = std::clamp(settings.loudness_table[index] + pattern.loudness_offset, 0, 127);
    out.status = 0x90 | (l.channel & 0x0F);
    out.ports = l.port_mask;
    return out;
}

}  // namespace kadenzo
