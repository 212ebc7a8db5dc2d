// Reading documents and score files into plain data, field by field in file
// order, with the version-1 defaults stored where a field is absent. Values
// are checked against the document model's ranges as they are read, so a
// damaged file is refused before anything of the document is touched.
#include "formats/document_reader.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kadenzo {

namespace {

void read_loudness(ByteReader& r, DocumentHeader& h) {
    for (int16_t& v : h.loudness_table) v = r.i16_in(0, 127, "loudness value");
    for (int16_t& v : h.loudness_pattern) v = r.i16_in(0, 31, "loudness fill pattern");
    for (int16_t& v : h.loudness_color) v = r.i16_in(-1, 15, "loudness colour");
}

void read_controls(ByteReader& r, DocumentHeader& h) {
    for (int16_t& v : h.control_type) v = r.i16_in(0, 3, "control type");
    for (int16_t& v : h.control_channel) v = r.i16_in(0, 15, "control channel");
    // Keys and programs are counted from 1 (1..128), controllers from 0.
    for (int16_t& v : h.control_number) v = r.i16_in(0, 128, "control number");
}

// The tempo must lie within the limits of its timebase.
void read_tempo(ByteReader& r, DocumentHeader& h) {
    const TimebaseRow& row = kTimebases[h.timebase_index];
    h.tempo = r.i16_in(row.lowest_tempo, row.highest_tempo, "tempo");
}

void read_header_v2(ByteReader& r, DocumentHeader& h) {
    h.current_pattern = r.i16_in(0, kPatternCount - 1, "current pattern");
    h.start_play_at = r.i16_in(0, 2, "start play at");
    h.line_info_mode = r.i16_in(0, 4, "line info mode");
    h.ball_mode = r.i16_in(0, 2, "ball mode");
    h.rescale_starts = r.i16();
    h.rescale_durations = r.i16();
    h.set_all_channel = r.i16_in(0, 15, "set all channel");
    for (int16_t& v : h.swing_table) v = r.i16_in(0, 100, "swing percent");
    h.play_range_mode = r.i16_in(0, 3, "play range mode");
    h.follow_play = r.i16();
    h.section_start = r.i16_in(0, kMeasureSlots - 1, "section start");
    h.section_end = r.i16_in(0, kMeasureSlots - 1, "section end");
    h.range_start = r.i16_in(0, kMeasureSlots - 1, "range start");
    h.range_end = r.i16_in(0, kMeasureSlots - 1, "range end");
    h.loop_play = r.i16();
    h.auto_fill_enabled = r.i16();
    h.program_sets_enabled = r.i16();
    h.loudness_index = r.i16_in(0, kLoudnessSteps - 1, "loudness index");
    read_loudness(r, h);
    h.timebase_index = r.i16_in(0, kTimebaseCount - 1, "timebase");
    if (r.ok()) read_tempo(r, h);
    h.thru_enabled = r.i16();
    h.clock_source = r.i16_in(0, 1, "clock source");
    h.clock_ports = r.u16();
    h.thru_ports = r.u16();
    h.input_ports = r.u8();
    h.send_start_stop = r.i16();
    h.receive_start_stop = r.i16();
    h.recording_enabled = r.i16();
    h.external_control_enabled = r.i16();
    read_controls(r, h);
}

// A version-1 header: the fields it lacks get their version-1 defaults, the
// timebase moves one up and the tempo is clamped into the new timebase.
void read_header_v1(ByteReader& r, DocumentHeader& h) {
    h = DocumentHeader{};
    for (int i = 0; i < kSwingSteps; ++i) h.swing_table[i] = static_cast<int16_t>(50 + 2 * i);
    h.current_pattern = r.i16_in(0, kPatternCount - 1, "current pattern");
    h.start_play_at = r.i16_in(0, 2, "start play at");
    h.line_info_mode = r.i16_in(0, 4, "line info mode");
    h.play_range_mode = r.i16_in(0, 3, "play range mode");
    h.follow_play = r.i16();
    h.loudness_index = r.i16_in(0, kLoudnessSteps - 1, "loudness index");
    read_loudness(r, h);
    h.timebase_index = static_cast<int16_t>(r.i16_in(0, kTimebaseCount - 2, "timebase") + 1);
    const int16_t tempo = r.i16();
    const TimebaseRow& row = kTimebases[r.ok() ? h.timebase_index : 0];
    h.tempo = std::clamp(tempo, row.lowest_tempo, row.highest_tempo);
    h.thru_enabled = r.i16();
    h.clock_source = r.i16_in(0, 1, "clock source");
    read_controls(r, h);
}

void read_line(ByteReader& r, const BlockLayout& layout, PatternLine& line) {
    r.text(line.name, "line name");
    line.channel = r.u8_in(0, 15, "line channel");
    line.key = r.i8_in(0, 127, "line key");
    line.reserved_64 = r.u8();
    line.fill_percent = r.u8_in(0, 100, "auto fill percent");
    line.fill_loudness = r.u8_in(0, kLoudnessSteps - 1, "auto fill loudness");
    line.muted = 0;
    line.port_mask = 1;
    if (layout.line_size == kLayoutVersion2.line_size) {
        line.muted = r.u8();
        line.port_mask = r.u16();
    }
}

void read_program_set(ByteReader& r, FilePattern& out) {
    for (ProgramSetEntry& e : out.program_set) {
        e.port_mask = r.u16();
        e.status = r.u8_in(0xC0, 0xCF, "program set status");
        const size_t at = r.position();
        e.program = r.u8();
        if (r.ok() && e.program > 127 && e.program != 255)
            r.fail_at(at, "program number out of range (" + std::to_string(e.program) + ")");
    }
}

// Notes must lie on a line and start inside the measure. A note may reach
// past the measure's end (playback sends its note off in the next pass) and
// is kept as it is; notes out of list order are put into it, notes with one
// start and line keeping their order in the file.
void read_notes(ByteReader& r, int count, int measure, FilePattern& out) {
    out.notes.assign(count, FileNote{});
    for (FileNote& n : out.notes) {
        n.line = r.i8_in(0, kLineCount - 1, "note line");
        n.start = r.i8_in(0, measure - 1, "note start");
        n.length = r.i8_in(1, INT8_MAX, "note length");
        n.loudness = r.u8_in(0, kLoudnessSteps - 1, "note loudness");
        if (!r.ok()) return;
    }
    std::stable_sort(out.notes.begin(), out.notes.end(), [](const FileNote& a, const FileNote& b) {
        return a.start != b.start ? a.start < b.start : a.line < b.line;
    });
}

void read_meter(ByteReader& r, FilePattern& out) {
    const size_t at = r.position();
    out.beats_per_measure = r.i16_in(1, kMaxBeats, "beats per measure");
    out.divisions_per_beat = r.i16_in(1, kMaxDivisionsPerBeat, "divisions per beat");
    if (r.ok() && out.beats_per_measure * out.divisions_per_beat > kMaxMeasureDivisions)
        r.fail_at(at, "measure longer than 64 divisions");
}

// Patterns in order; together they may hold no more notes than the store.
void read_patterns(ByteReader& r, const BlockLayout& layout, DocumentFile& out) {
    out.patterns.assign(layout.pattern_count, FilePattern{});
    int total = 0;
    for (FilePattern& pattern : out.patterns) {
        const size_t at = r.position();
        read_pattern_block(r, layout, pattern);
        if (!r.ok()) return;
        total += static_cast<int>(pattern.notes.size());
        if (total > kNotePoolSize) {
            r.fail_at(at + layout.fixed_size, "more notes than the note store holds");
            return;
        }
    }
}

}  // namespace

const BlockLayout* document_layout(uint16_t version) {
    if (version == kDocumentVersion2) return &kLayoutVersion2;
    if (version == kDocumentVersion1) return &kLayoutVersion1;
    return nullptr;
}

void read_pattern_block(ByteReader& r, const BlockLayout& layout, FilePattern& out) {
    const bool v2 = layout.division_words == kLayoutVersion2.division_words;
    r.text(out.name, "pattern name");
    read_meter(r, out);
    out.key_transpose = r.i16();
    out.loudness_offset = r.i16();
    const size_t scale_at = r.position();
    out.tempo_scale = r.f32();
    if (r.ok() && !(std::isfinite(out.tempo_scale) && out.tempo_scale > 0.0f))
        r.fail_at(scale_at, "tempo scale out of range");
    out.division_words = layout.division_words;
    for (int i = 0; i < layout.division_words; ++i) out.division_ticks[i] = r.i16();
    out.solo_line = -1;
    out.swing_index = 0;
    for (int c = 0; c < kProgramSetSize; ++c)
        out.program_set[c] = ProgramSetEntry{1, static_cast<uint8_t>(0xC0 | c), 255};
    if (v2) {
        out.solo_line = r.i16_in(-1, kLineCount - 1, "solo line");
        out.swing_index = r.i16_in(0, kSwingSteps - 1, "swing index");
        read_program_set(r, out);
    }
    const int16_t count = r.i16_in(0, kNotePoolSize, "note count");
    for (PatternLine& line : out.lines) read_line(r, layout, line);
    out.notes.clear();
    if (r.ok()) read_notes(r, count, out.beats_per_measure * out.divisions_per_beat, out);
}

ReadResult read_document(std::span<const uint8_t> bytes, std::optional<int16_t> display_type,
                         DocumentFile& out) {
    ByteReader r(bytes);
    out.version = r.u16();
    const BlockLayout* layout = r.ok() ? document_layout(out.version) : nullptr;
    if (r.ok() && !layout) r.fail_at(0, "not a Kadenzo document");
    if (!r.ok()) return r.result();
    const bool v2 = layout == &kLayoutVersion2;
    if (v2)
        read_header_v2(r, out.header);
    else
        read_header_v1(r, out.header);
    if (r.ok()) read_patterns(r, *layout, out);
    if (r.ok()) read_document_tail(r, *layout, display_type, out.tail);
    return r.result();
}

}  // namespace kadenzo
