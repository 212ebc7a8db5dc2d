// Reading the parts of a document behind its patterns (score, import
// settings, drum kit, metronome, notepad, colours), and the score file.
#include <string>

#include "formats/document_reader.h"

namespace kadenzo {

namespace {

// The score: an entry equal to the file's pattern count means an empty
// measure; anything else must name one of the 50 patterns.
void read_score_entries(ByteReader& r, int empty_marker, std::array<int16_t, kMeasureSlots>& out) {
    // Each slot is read in turn, and its offset is kept first so that a range error points at the
    // start of the bad entry rather than past it.
    for (int16_t& entry : out) {
        const size_t at = r.position();
        entry = r.i16();
        // An entry equal to the marker becomes -1 in memory; with a marker of -1 nothing is
        // remapped, so stored -1 entries stay -1 either way.
        if (entry == empty_marker) entry = -1;
        // The range is checked only while the reader is still good, so a short read reports its
        // own failure and not a range error on the value it left.
        if (r.ok() && (entry < -1 || entry >= kPatternCount))
            r.fail_at(at, "score pattern number out of range (" + std::to_string(entry) + ")");
    }
}

void read_score_fields(ByteReader& r, int empty_marker, int16_t& measure_count,
                       int16_t& first_measure, int16_t& number_interval,
                       std::array<int16_t, kMeasureSlots>& score) {
    // The measure count must lie in kVisibleMeasures..kMeasureSlots, while first_measure is taken
    // as stored with no range check.
    measure_count = r.i16_in(kVisibleMeasures, kMeasureSlots, "measure count");
    first_measure = r.i16();
    number_interval = r.i16_in(1, 999, "measure number interval");
    read_score_entries(r, empty_marker, score);
}

// The kit is stored column by column: every line's channel, then every key, then every name, so
// these three loops must stay in this order.
void read_import_and_kit(ByteReader& r, DocumentTail& t) {
    t.import.import_meter_choice = r.i16_in(0, 2, "import meter choice");
    t.import.import_beats = r.i16_in(1, kMaxBeats, "import beats");
    t.import.import_divisions = r.i16_in(1, kMaxDivisionsPerBeat, "import divisions");
    t.import.import_kit_choice = r.i16_in(0, 2, "import kit choice");
    // Channel filter values are read without a range check.
    for (int16_t& v : t.import.channel_filter) v = r.i16();
    for (KitLine& k : t.kit) k.channel = r.i16_in(0, 15, "kit channel");
    for (KitLine& k : t.kit) k.key = r.i16_in(0, 127, "kit key");
    for (KitLine& k : t.kit) r.text(k.name, "kit line name");
}

void read_metronome_and_notepad(ByteReader& r, DocumentTail& t) {
    // Only the port mask is 16 bits here; the other metronome fields are single bytes, unlike the
    // 16-bit fields around them.
    t.metronome.metronome_on = r.u8();
    t.metronome.metronome_ports = r.u16();
    t.metronome.metronome_channel = r.u8_in(0, 15, "metronome channel");
    t.metronome.metronome_key = r.u8_in(0, 127, "metronome key");
    t.metronome.metronome_velocity = r.u8_in(0, 127, "metronome velocity");
    for (auto& line : t.notepad) r.text(line, "notepad line");
}

void read_colors(ByteReader& r, DocumentColors& c) {
    c.color_foreground = r.i16_in(-1, 15, "foreground colour");
    c.color_background = r.i16_in(-1, 15, "background colour");
    c.color_unused = r.i16_in(-1, 15, "colour of unused areas");
    for (int16_t& v : c.type_color) v = r.i16_in(-1, 15, "score colour");
    for (int16_t& v : c.type_pattern) v = r.i16_in(0, 31, "score fill pattern");
}

void read_tail_v2(ByteReader& r, std::optional<int16_t> display_type, DocumentTail& t) {
    t.first_row = r.i16();
    read_score_fields(r, kLayoutVersion2.pattern_count, t.measure_count, t.first_measure,
                      t.number_interval, t.score);
    read_import_and_kit(r, t);
    read_metronome_and_notepad(r, t);
    t.stored_display_type = r.i16();
    // Colours are read only if the reader is still good and the caller passed no display type or
    // one equal to the stored type; otherwise has_colors is false, colors is left untouched and
    // the colour bytes are not consumed.
    t.has_colors = r.ok() && (!display_type || *display_type == t.stored_display_type);
    if (t.has_colors) read_colors(r, t.colors);
}

// Everything behind the score is absent from a version-1 file.
void read_tail_v1(ByteReader& r, DocumentTail& t) {
    // The whole tail is first reset to a default-constructed DocumentTail, so first_row, the
    // notepad and the colours that a version-1 file lacks hold those defaults.
    t = DocumentTail{};
    read_score_fields(r, kLayoutVersion1.pattern_count, t.measure_count, t.first_measure,
                      t.number_interval, t.score);
    // Meter choice 0, 4 beats, 4 divisions and kit choice 0, with the channel filter
    // value-initialised to zeros.
    t.import = ImportSettings{0, 4, 4, 0, {}};
    t.kit = DrumKit{}.lines;
    t.metronome = MetronomeSettings{};
}

}  // namespace

void read_document_tail(ByteReader& r, const BlockLayout& layout,
                        std::optional<int16_t> display_type, DocumentTail& out) {
    // The version is chosen by pattern count alone: any layout whose count differs from version
    // 2's is read as version 1.
    if (layout.pattern_count == kLayoutVersion2.pattern_count)
        read_tail_v2(r, display_type, out);
    else
        read_tail_v1(r, out);
}

ReadResult read_score(std::span<const uint8_t> bytes, ScoreFile& out) {
    ByteReader r(bytes);
    out.version = r.u16();
    // The version is compared only if its word could be read, and a mismatch is reported at offset
    // 0, where the word starts.
    if (r.ok() && out.version != kScoreVersion2 && out.version != kScoreVersion1)
        r.fail_at(0, "not a Kadenzo score");
    if (!r.ok()) return r.result();
    // Only a version-1 score marks empty measures with its pattern count.
    const int empty_marker = out.version == kScoreVersion1 ? kLayoutVersion1.pattern_count : -1;
    read_score_fields(r, empty_marker, out.measure_count, out.first_measure, out.number_interval,
                      out.score);
    return r.result();
}

}  // namespace kadenzo
