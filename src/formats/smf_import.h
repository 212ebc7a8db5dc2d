// Turning a MIDI file that has been read into the document: all 50 patterns
// are replaced by the file's measures (formats 0 and 1) or tracks (format 2),
// each note quantised to its pattern's grid, the meters and the kit chosen as
// the import settings say (a kit from the file names its channel-10 lines
// after their General MIDI drums), and the score set to play the patterns
// in order.
#pragma once

#include <cstdint>
#include <span>

#include "model/context.h"
#include "formats/smf_reader.h"

namespace kadenzo {

// How an import ended, with the message the user is shown.
enum class ImportOutcome {
    imported,     // the document holds the file
    no_channels,  // message 6: nothing changed
    no_tracks,    // message 7: nothing changed
    store_full,   // message 1: the notes imported so far stay
};
int import_message(ImportOutcome outcome);

// The meter a time signature gives as the best fit: beats, divisions per beat
// and the tempo scale of a click. `valid` is false for a click of 0 clocks,
// which gives no beat (the event is passed over).
struct SmfMeter {
    int beats = 4;
    int divisions = 16;
    double tempo_scale = 1.0;
    bool valid = false;
};
SmfMeter best_fit_meter(const SmfTimeSignature& signature);

// The timebase a file's division is read at: its own when the program has
// it, else 120 PPQN with the ticks scaled.
struct SmfTimebase {
    int timebase_index = 4;
    double tick_scale = 1.0;
};
SmfTimebase smf_timebase(int division);

// The loudness index whose velocity in the table lies nearest (the first of
// equally near ones).
int nearest_loudness(const Settings& settings, int velocity);

// The import: track_on has one entry per track of the file (nonzero =
// selected). Uses ctx.import for the channels, meter and kit choices. Measure
// m becomes pattern m (formats 0 and 1; format 2: track by track), so the
// patterns hold the first 50 measures.
ImportOutcome import_smf(Context& ctx, const SmfFile& file, std::span<const int16_t> track_on);

// The import with identical measures sharing one pattern (when asked): the
// file is cut into up to the score's 2000 measures and the score plays them
// in order, as far as 50 different measures reach.
struct ImportOptions {
    bool share_measures = false;
};
struct ImportReport {
    ImportOutcome outcome = ImportOutcome::imported;
    int measures = 0;             // the song's measures: up to the last that holds a note
    int imported = 0;             // the measures the score plays
    int patterns = 0;             // the patterns they use
    bool past_score_end = false;  // notes lay beyond the last measure the score can hold
};
ImportReport import_smf(Context& ctx, const SmfFile& file, std::span<const int16_t> track_on,
                        const ImportOptions& options);

}  // namespace kadenzo
