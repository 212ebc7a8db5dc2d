// The version-2 document layout written field by field; the mirror image of
// the reader, so that a written file reads back into the same plain data.
#include "formats/document_writer.h"

#include <cassert>

#include "formats/byte_io.h"

namespace kadenzo {

namespace {

// Fields go out in the exact order and widths the reader takes them; moving or retyping any line
// shifts every later field, and the file no longer reads back.
void write_header(ByteWriter& w, const DocumentHeader& h) {
    w.i16(h.current_pattern);
    w.i16(h.start_play_at);
    w.i16(h.line_info_mode);
    w.i16(h.ball_mode);
    w.i16(h.rescale_starts);
    w.i16(h.rescale_durations);
    w.i16(h.set_all_channel);
    for (int16_t v : h.swing_table) w.i16(v);
    w.i16(h.play_range_mode);
    w.i16(h.follow_play);
    // The four play-range bounds are written as consecutive 16-bit values: section start, section
    // end, range start, range end.
    for (int16_t v : {h.section_start, h.section_end, h.range_start, h.range_end}) w.i16(v);
    w.i16(h.loop_play);
    w.i16(h.auto_fill_enabled);
    w.i16(h.program_sets_enabled);
    w.i16(h.loudness_index);
    // Each loudness table is written whole before the next one, not interleaved with the others.
    for (const auto* table : {&h.loudness_table, &h.loudness_pattern, &h.loudness_color})
        for (int16_t v : *table) w.i16(v);
    w.i16(h.timebase_index);
    w.i16(h.tempo);
    w.i16(h.thru_enabled);
    w.i16(h.clock_source);
    // The two port masks are unsigned 16-bit values, and input_ports is a single byte.
    w.u16(h.clock_ports);
    w.u16(h.thru_ports);
    w.u8(h.input_ports);
    w.i16(h.send_start_stop);
    w.i16(h.receive_start_stop);
    w.i16(h.recording_enabled);
    w.i16(h.external_control_enabled);
    for (const auto* table : {&h.control_type, &h.control_channel, &h.control_number})
        for (int16_t v : *table) w.i16(v);
}

// solo_line and swing_index follow division_ticks in the file.
void write_pattern(ByteWriter& w, const FilePattern& p) {
    w.text(p.name);
    w.i16(p.beats_per_measure);
    w.i16(p.divisions_per_beat);
    w.i16(p.key_transpose);
    w.i16(p.loudness_offset);
    w.f32(p.tempo_scale);
    for (int16_t v : p.division_ticks) w.i16(v);
    w.i16(p.solo_line);
    w.i16(p.swing_index);
    for (const ProgramSetEntry& e : p.program_set) {
        w.u16(e.port_mask);
        w.u8(e.status);
        w.u8(e.program);
    }
    // The note count comes before the line table although the notes follow it; a reader stepping
    // over blocks takes this count to skip 4 bytes per note.
    w.i16(static_cast<int16_t>(p.notes.size()));
    for (const PatternLine& line : p.lines) {
        w.text(line.name);
        // Six bytes per line, with the key stored as an unsigned byte, followed by the 16-bit port
        // mask.
        for (uint8_t b : {line.channel, static_cast<uint8_t>(line.key), line.reserved_64,
                          line.fill_percent, line.fill_loudness, line.muted})
            w.u8(b);
        w.u16(line.port_mask);
    }
    // Each note takes exactly four bytes, which matches the 4 * n step used to find the next
    // block.
    for (const FileNote& n : p.notes) {
        w.i8(n.line);
        w.i8(n.start);
        w.i8(n.length);
        w.u8(n.loudness);
    }
}

void write_tail(ByteWriter& w, const DocumentTail& t) {
    w.i16(t.first_row);
    w.i16(t.measure_count);
    w.i16(t.first_measure);
    w.i16(t.number_interval);
    for (int16_t v : t.score) w.i16(v);
    w.i16(t.import.import_meter_choice);
    w.i16(t.import.import_beats);
    w.i16(t.import.import_divisions);
    w.i16(t.import.import_kit_choice);
    for (int16_t v : t.import.channel_filter) w.i16(v);
    for (const KitLine& k : t.kit) w.i16(k.channel);
    for (const KitLine& k : t.kit) w.i16(k.key);
    for (const KitLine& k : t.kit) w.text(k.name);
    w.u8(t.metronome.metronome_on);
    w.u16(t.metronome.metronome_ports);
    w.u8(t.metronome.metronome_channel);
    w.u8(t.metronome.metronome_key);
    w.u8(t.metronome.metronome_velocity);
    for (const auto& line : t.notepad) w.text(line);
    w.i16(t.stored_display_type);
    // Colours are written whatever has_colors says, so a version-2 file always carries them after
    // stored_display_type.
    const DocumentColors& c = t.colors;
    w.i16(c.color_foreground);
    w.i16(c.color_background);
    w.i16(c.color_unused);
    for (int16_t v : c.type_color) w.i16(v);
    for (int16_t v : c.type_pattern) w.i16(v);
}

}  // namespace

std::vector<uint8_t> write_document(const DocumentFile& doc) {
    // The assert exists only in builds without NDEBUG; the layout requires exactly 50 pattern
    // blocks.
    assert(doc.patterns.size() == static_cast<size_t>(kLayoutVersion2.pattern_count));
    ByteWriter w;
    // Reserving capacity only avoids reallocation while writing and does not change the output.
    w.reserve(kMaxDocumentSize);
    // The version word comes first, since readers choose the layout from it.
    w.u16(kDocumentVersion2);
    write_header(w, doc.header);
    for (const FilePattern& p : doc.patterns) write_pattern(w, p);
    write_tail(w, doc.tail);
    return w.take();
}

std::vector<uint8_t> write_score(const ScoreFile& score) {
    ByteWriter w;
    // Score files are always written as version 2, so empty measures are stored as -1, just as
    // they are held in memory.
    w.u16(kScoreVersion2);
    w.i16(score.measure_count);
    w.i16(score.first_measure);
    w.i16(score.number_interval);
    for (int16_t v : score.score) w.i16(v);
    return w.take();
}

}  // namespace kadenzo
