// Printing file data: one field per line where it is a setting, tables where
// there are many values of one kind (lines, notes, score measures).
#include "formats/document_dump.h"

#include <cstdio>
#include <span>
#include <string>

namespace kadenzo {

namespace {

// A stored name up to its NUL, with bytes that do not print shown in hex.
template <size_t N>
std::string quoted(const std::array<char, N>& s) {
    // Copies characters up to the first NUL; a name that fills all N bytes without a NUL is shown
    // whole.
    std::string out = "\"";
    for (char c : s) {
        if (c == '\0') break;
        const auto b = static_cast<unsigned char>(c);
        // Only printable ASCII passes through as it is. The quote and the backslash are also
        // written as hex, so the closing quote stays unambiguous: a byte 0x07 or a '"' becomes
        // \x07 or \x22.
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
            out.push_back(c);
        } else {
            // "\xHH" plus its NUL needs 5 bytes, so 8 always holds it.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"";
}

// Space-separated decimal values of any iterable of integers (std::array, std::span). An empty
// table gives an empty string, and the field line then ends after its colon.
template <class Table>
std::string joined(const Table& values) {
    std::string out;
    for (const auto& v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

void field(std::ostream& out, const char* name, const std::string& value) {
    out << "  " << name << ": " << value << "\n";
}

// The int16_t and uint8_t fields convert to long here, so one overload serves them all.
void field(std::ostream& out, const char* name, long value) {
    field(out, name, std::to_string(value));
}

// At least four hex digits: input_ports (a uint8_t) of 1 prints as 0x0001. Any 16-bit value fits
// the 8 bytes with its NUL.
std::string hex16(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

void dump_header(const DocumentHeader& h, std::ostream& out) {
    out << "Header\n";
    // Stored from 0 and shown from 1, like the channel numbers below.
    field(out, "current pattern", h.current_pattern + 1);
    field(out, "start play at", h.start_play_at);
    field(out, "line info mode", h.line_info_mode);
    field(out, "ball mode", h.ball_mode);
    // Related flags share one line. std::array deduces its element type here only because both
    // values are int16_t.
    field(out, "rescale starts / durations", joined(std::array{h.rescale_starts, h.rescale_durations}));
    field(out, "set all channel", h.set_all_channel + 1);
    field(out, "swing table", joined(h.swing_table));
    field(out, "play range mode", h.play_range_mode);
    field(out, "follow play / loop play", joined(std::array{h.follow_play, h.loop_play}));
    field(out, "section", std::to_string(h.section_start) + ".." + std::to_string(h.section_end));
    field(out, "range", std::to_string(h.range_start) + ".." + std::to_string(h.range_end));
    field(out, "auto fill / program sets",
          joined(std::array{h.auto_fill_enabled, h.program_sets_enabled}));
    field(out, "loudness index", h.loudness_index);
    field(out, "loudness table", joined(h.loudness_table));
    field(out, "loudness patterns", joined(h.loudness_pattern));
    field(out, "loudness colours", joined(h.loudness_color));
    field(out, "timebase index", h.timebase_index);
    field(out, "tempo", h.tempo);
    field(out, "clock source", h.clock_source);
    field(out, "clock / thru / input ports",
          hex16(h.clock_ports) + " " + hex16(h.thru_ports) + " " + hex16(h.input_ports));
    field(out, "thru / send start-stop / receive start-stop / recording / external control",
          joined(std::array{h.thru_enabled, h.send_start_stop, h.receive_start_stop,
                            h.recording_enabled, h.external_control_enabled}));
    field(out, "control types", joined(h.control_type));
    field(out, "control channels", joined(h.control_channel));
    field(out, "control numbers", joined(h.control_number));
}

// Each row goes through a 160-byte buffer, and snprintf cuts off anything longer. A name longer
// than the 16 padded columns pushes the later columns right.
void dump_lines_and_notes(const FilePattern& p, std::ostream& out) {
    char text[160];
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const PatternLine& l = p.lines[i];
        std::snprintf(text, sizeof text,
                      "    line %2zu %-16s channel %2d key %3d fill %3d%% loudness %d muted %d ports %s"
                      " carried %d\n",
                      i + 1, quoted(l.name).c_str(), l.channel + 1, l.key, l.fill_percent,
                      l.fill_loudness, l.muted, hex16(l.port_mask).c_str(), l.reserved_64);
        out << text;
    }
    out << "    notes (line start length loudness):";
    for (size_t i = 0; i < p.notes.size(); ++i) {
        const FileNote& n = p.notes[i];
        // Eight notes to a row: ten notes give a row of 8 and a row of 2. With no notes, only the
        // heading and the final line break are written.
        if (i % 8 == 0) out << "\n     ";
        std::snprintf(text, sizeof text, " %2d %2d %2d %d |", n.line + 1, n.start, n.length,
                      n.loudness);
        out << text;
    }
    out << "\n";
}

void dump_pattern(const FilePattern& p, size_t number, std::ostream& out) {
    char text[200];
    // The temporary string from std::to_string lives until the end of this full expression, so its
    // c_str() is still valid while snprintf reads it. A solo_line of -1 prints "none".
    std::snprintf(text, sizeof text,
                  "Pattern %zu %s: %d x %d, transpose %d, loudness offset %d, tempo scale %.3f,"
                  " swing index %d, solo %s, notes %zu\n",
                  number, quoted(p.name).c_str(), p.beats_per_measure, p.divisions_per_beat,
                  p.key_transpose, p.loudness_offset, static_cast<double>(p.tempo_scale),
                  p.swing_index, p.solo_line < 0 ? "none" : std::to_string(p.solo_line + 1).c_str(),
                  p.notes.size());
    out << text;
    // Only the first divisions_per_beat entries are shown. For data from the reader that count
    // lies in 1..kMaxDivisionsPerBeat, so the span stays inside the array.
    out << "    division ticks: "
        << joined(std::span(p.division_ticks.data(), static_cast<size_t>(p.divisions_per_beat)))
        << "\n    program set:";
    for (size_t c = 0; c < p.program_set.size(); ++c) {
        const ProgramSetEntry& e = p.program_set[c];
        // Program 255 is the reader's value for a channel with no program, including every channel
        // of a version-1 block. Those channels are left out.
        if (e.program == 255) continue;
        out << " ch" << c + 1 << "=" << e.program + 1 << "@" << hex16(e.port_mask);
    }
    out << "\n";
    dump_lines_and_notes(p, out);
}

void dump_score_entries(const std::array<int16_t, kMeasureSlots>& score, int measure_count,
                        std::ostream& out) {
    out << "  measures (pattern numbers from 1, - empty):";
    // Sixteen measures to a row, each row led by its first measure number counted from 1. Score
    // entries below 0, such as those the reader turned to -1, print as "-".
    for (int m = 0; m < measure_count; ++m) {
        if (m % 16 == 0) out << "\n    " << (m + 1) << ":";
        out << " " << (score[m] < 0 ? std::string("-") : std::to_string(score[m] + 1));
    }
    out << "\n";
}

void dump_tail(const DocumentTail& t, std::ostream& out) {
    out << "Score\n";
    field(out, "measure count", t.measure_count);
    // Shown as the file holds them. Loading a document sets both to 0 in the context.
    field(out, "first row / first measure (as stored)",
          joined(std::array{t.first_row, t.first_measure}));
    field(out, "number interval", t.number_interval);
    dump_score_entries(t.score, t.measure_count, out);
    out << "Import\n";
    field(out, "meter choice / beats / divisions / kit choice",
          joined(std::array{t.import.import_meter_choice, t.import.import_beats,
                            t.import.import_divisions, t.import.import_kit_choice}));
    field(out, "channel filter", joined(t.import.channel_filter));
    out << "Drum kit\n";
    for (size_t i = 0; i < t.kit.size(); ++i)
        out << "    " << i + 1 << " " << quoted(t.kit[i].name) << " channel " << t.kit[i].channel + 1
            << " key " << t.kit[i].key << "\n";
    const MetronomeSettings& m = t.metronome;
    out << "Metronome\n";
    // The element type is given so that the metronome fields and the channel+1 sum are all held as
    // int.
    field(out, "on / channel / key / velocity",
          joined(std::array<int, 4>{m.metronome_on, m.metronome_channel + 1, m.metronome_key,
                                    m.metronome_velocity}));
    field(out, "ports", hex16(m.metronome_ports));
    out << "Notepad\n";
    // Lines whose first character is NUL are skipped, but the numbers of the others keep their
    // places, so gaps show.
    for (size_t i = 0; i < t.notepad.size(); ++i)
        if (t.notepad[i][0] != '\0') out << "    " << i + 1 << " " << quoted(t.notepad[i]) << "\n";
    out << "Display\n";
    field(out, "stored display type", t.stored_display_type);
    // Without colours (a version-1 file, or one saved on another display type) the dump ends after
    // the stored display type.
    if (!t.has_colors) return;
    field(out, "foreground / background / unused",
          joined(std::array{t.colors.color_foreground, t.colors.color_background,
                            t.colors.color_unused}));
    field(out, "score colours", joined(t.colors.type_color));
    field(out, "score fill patterns", joined(t.colors.type_pattern));
}

}  // namespace

void dump_document(const DocumentFile& doc, std::ostream& out) {
    // Any word other than kDocumentVersion2 is labelled 1. The reader accepts only the two
    // document words.
    out << "Kadenzo document, version " << (doc.version == kDocumentVersion2 ? 2 : 1) << " ("
        << hex16(doc.version) << "), " << doc.patterns.size() << " patterns\n";
    dump_header(doc.header, out);
    // Two passes over the patterns: the first lists those without notes by name, and the second
    // dumps the others in full. Both number patterns by their position from 1.
    out << "Patterns without notes:";
    for (size_t p = 0; p < doc.patterns.size(); ++p)
        if (doc.patterns[p].notes.empty()) out << "\n    " << p + 1 << " " << quoted(doc.patterns[p].name);
    out << "\n";
    for (size_t p = 0; p < doc.patterns.size(); ++p)
        if (!doc.patterns[p].notes.empty()) dump_pattern(doc.patterns[p], p + 1, out);
    dump_tail(doc.tail, out);
}

void dump_score(const ScoreFile& score, std::ostream& out) {
    // As with documents, any word other than kScoreVersion2 is labelled 1.
    out << "Kadenzo score, version " << (score.version == kScoreVersion2 ? 2 : 1) << " ("
        << hex16(score.version) << ")\n";
    field(out, "measure count", score.measure_count);
    field(out, "first measure", score.first_measure);
    field(out, "number interval", score.number_interval);
    dump_score_entries(score.score, score.measure_count, out);
}

}  // namespace kadenzo
