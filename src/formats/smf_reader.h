// Reading a Standard MIDI File (formats 0, 1 and 2) into plain records: the
// header, and per track its name, its notes with their ends, its time
// signatures and its tempo changes. Nothing here touches the document; the
// import converts these records in a step of its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_io.h"

namespace kadenzo {

inline constexpr int kTrackNameSize = 24;  // 23 characters and the NUL
// What one file may hold in memory, whatever its size: notes and meta events
// beyond these counts are passed over (and counted as dropped).
inline constexpr size_t kSmfNoteLimit = size_t{1} << 19;
inline constexpr size_t kSmfMetaLimit = size_t{1} << 16;

// A note from its note on to the first note off (8n, or 9n with velocity 0)
// of the same channel and key after it; a note never ended lasts nothing.
// Times are file ticks since the start of the track.
struct SmfNote {
    int64_t start = 0;
    int64_t end = 0;
    uint8_t channel = 0;
    uint8_t key = 0;
    uint8_t velocity = 0;
};

struct SmfTimeSignature {
    int64_t time = 0;
    uint8_t numerator = 0;
    uint8_t denominator_power = 0;  // the denominator is 2 to this power
    uint8_t clocks_per_click = 0;
};

struct SmfTempo {
    int64_t time = 0;
    uint32_t usec_per_quarter = 0;
};

struct SmfTrack {
    std::array<char, kTrackNameSize> name{};
    std::vector<SmfNote> notes;  // in the order of their note ons
    std::vector<SmfTimeSignature> time_signatures;
    std::vector<SmfTempo> tempos;
};

struct SmfFile {
    int16_t format = -1;
    int16_t division = 0;  // ticks per quarter note
    std::vector<SmfTrack> tracks;
    size_t dropped_events = 0;  // notes and meta events beyond the limits
};

// Reads a whole file from bytes in memory or from a file on disk. A file that
// is not a Standard MIDI File, is cut short or damaged, or has a division that
// is not ticks per quarter note is refused: the result says why and where,
// and `out` is left as it was.
ReadResult read_smf(std::span<const uint8_t> bytes, SmfFile& out);
ReadResult read_smf_file(const std::string& path, SmfFile& out);

}  // namespace kadenzo
