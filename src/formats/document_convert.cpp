// Capturing the document into file data and applying file data to the
// document. Notes reach the note lists only through the note store.
#include "formats/document_convert.h"

#include <algorithm>

#include "model/fatal.h"
#include "model/note_store.h"
#include "model/pattern_defaults.h"

namespace kadenzo {

namespace {

// Gathers values from settings, play settings, MIDI control, the kit and the play range into one
// header. apply_header writes the same fields back, except current_pattern.
DocumentHeader capture_header(const Context& ctx) {
    const Settings& s = ctx.settings;
    const PlaySettings& ps = ctx.play_settings;
    const MidiControl& m = ctx.mctrl;
    DocumentHeader h;
    h.current_pattern = s.current_pattern;
    h.start_play_at = ps.start_play_at;
    h.line_info_mode = s.line_info_mode;
    h.ball_mode = s.ball_mode;
    h.rescale_starts = s.rescale_starts;
    h.rescale_durations = s.rescale_durations;
    h.set_all_channel = ctx.kit.set_all_channel;
    h.swing_table = s.swing_table;
    h.play_range_mode = ps.play_range_mode;
    h.follow_play = ps.follow_play;
    h.section_start = ps.section_start;
    h.section_end = ps.section_end;
    h.range_start = ctx.play.range_start;
    h.range_end = ctx.play.range_end;
    h.loop_play = ps.loop_play;
    h.auto_fill_enabled = s.auto_fill_enabled;
    h.program_sets_enabled = ps.program_sets_enabled;
    h.loudness_index = s.loudness_index;
    h.loudness_table = s.loudness_table;
    h.loudness_pattern = s.loudness_pattern;
    h.loudness_color = s.loudness_color;
    h.timebase_index = s.timebase_index;
    h.tempo = s.tempo;
    h.thru_enabled = m.thru_enabled;
    h.clock_source = s.clock_source;
    h.clock_ports = m.clock_ports;
    h.thru_ports = m.thru_ports;
    h.input_ports = m.input_ports;
    h.send_start_stop = m.send_start_stop;
    h.receive_start_stop = m.receive_start_stop;
    h.recording_enabled = m.recording_enabled;
    h.external_control_enabled = m.external_control_enabled;
    h.control_type = m.control_type;
    h.control_channel = m.control_channel;
    h.control_number = m.control_number;
    return h;
}

// current_pattern is left out here. apply_document sets it last, after the patterns and the tail
// are in place.
void apply_header(Context& ctx, const DocumentHeader& h) {
    Settings& s = ctx.settings;
    PlaySettings& ps = ctx.play_settings;
    MidiControl& m = ctx.mctrl;
    ps.start_play_at = h.start_play_at;
    s.line_info_mode = h.line_info_mode;
    s.ball_mode = h.ball_mode;
    s.rescale_starts = h.rescale_starts;
    s.rescale_durations = h.rescale_durations;
    ctx.kit.set_all_channel = h.set_all_channel;
    s.swing_table = h.swing_table;
    ps.play_range_mode = h.play_range_mode;
    ps.follow_play = h.follow_play;
    ps.section_start = h.section_start;
    ps.section_end = h.section_end;
    ctx.play.range_start = h.range_start;
    ctx.play.range_end = h.range_end;
    ps.loop_play = h.loop_play;
    s.auto_fill_enabled = h.auto_fill_enabled;
    ps.program_sets_enabled = h.program_sets_enabled;
    s.loudness_index = h.loudness_index;
    s.loudness_table = h.loudness_table;
    s.loudness_pattern = h.loudness_pattern;
    s.loudness_color = h.loudness_color;
    s.timebase_index = h.timebase_index;
    s.tempo = h.tempo;
    m.thru_enabled = h.thru_enabled;
    s.clock_source = h.clock_source;
    m.clock_ports = h.clock_ports;
    m.thru_ports = h.thru_ports;
    m.input_ports = h.input_ports;
    m.send_start_stop = h.send_start_stop;
    m.receive_start_stop = h.receive_start_stop;
    m.recording_enabled = h.recording_enabled;
    m.external_control_enabled = h.external_control_enabled;
    m.control_type = h.control_type;
    m.control_channel = h.control_channel;
    m.control_number = h.control_number;
}

// Only the first kMeasureSlots score entries are copied. has_colors is always set here, so
// captured data always carries its colours.
DocumentTail capture_tail(const Context& ctx) {
    const Settings& s = ctx.settings;
    DocumentTail t;
    t.first_row = ctx.score.first_row;
    t.measure_count = ctx.score.measure_count;
    t.first_measure = ctx.score.first_measure;
    t.number_interval = ctx.score.number_interval;
    std::copy_n(ctx.score.pat.begin(), kMeasureSlots, t.score.begin());
    t.import = ctx.import;
    t.kit = ctx.kit.lines;
    t.metronome = ctx.metronome;
    t.notepad = ctx.notepad;
    t.stored_display_type = s.display_type;
    t.has_colors = true;
    t.colors = DocumentColors{s.color_foreground, s.color_background, s.color_unused, s.type_color,
                              s.type_pattern};
    return t;
}

// The tail's whole score array is copied over the score. The stored first_row and first_measure
// are ignored: the view returns to the start.
void apply_tail(Context& ctx, const DocumentTail& t) {
    Settings& s = ctx.settings;
    std::copy(t.score.begin(), t.score.end(), ctx.score.pat.begin());
    ctx.score.measure_count = t.measure_count;
    ctx.score.number_interval = t.number_interval;
    ctx.score.first_row = 0;
    ctx.score.first_measure = 0;
    ctx.import = t.import;
    ctx.kit.lines = t.kit;
    ctx.metronome = t.metronome;
    ctx.notepad = t.notepad;
    // Data without colours gets the defaults. Those defaults also replace the loudness patterns
    // and colours that apply_header already set.
    if (!t.has_colors) {
        set_default_colors(s);  // also replaces the loudness patterns and colours
        return;
    }
    s.color_foreground = t.colors.color_foreground;
    s.color_background = t.colors.color_background;
    s.color_unused = t.colors.color_unused;
    s.type_color = t.colors.type_color;
    s.type_pattern = t.colors.type_pattern;
}

}  // namespace

// division_words is always kMaxDivisionsPerBeat, so every division tick entry is captured, not
// just the ones in use.
FilePattern capture_pattern(const Context& ctx, const Pattern& pattern) {
    FilePattern b;
    b.name = pattern.name;
    b.beats_per_measure = pattern.beats_per_measure;
    b.divisions_per_beat = pattern.divisions_per_beat;
    b.key_transpose = pattern.key_transpose;
    b.loudness_offset = pattern.loudness_offset;
    b.tempo_scale = pattern.tempo_scale;
    b.division_ticks = pattern.division_ticks;
    b.division_words = kMaxDivisionsPerBeat;
    b.solo_line = pattern.solo_line;
    b.swing_index = pattern.swing_index;
    b.program_set = pattern.program_set;
    b.lines = pattern.lines;
    // Exactly note_count records, walked from the head of the list.
    b.notes.reserve(pattern.note_count);
    NoteRef ref = pattern.notes;
    // Follows next links from pattern.notes for exactly note_count records. The list must hold at
    // least that many linked records.
    for (int i = 0; i < pattern.note_count; ++i) {
        const Note& n = ctx.store.pool[ref];
        b.notes.push_back(FileNote{n.line, n.start, n.length, n.loudness});
        ref = n.next;
    }
    return b;
}

DocumentFile capture_document(const Context& ctx) {
    DocumentFile doc;
    doc.version = kDocumentVersion2;
    doc.header = capture_header(ctx);
    doc.patterns.reserve(kPatternCount);
    for (const Pattern& pattern : ctx.patterns) doc.patterns.push_back(capture_pattern(ctx, pattern));
    doc.tail = capture_tail(ctx);
    return doc;
}

// Only the first division_words entries of division_ticks are copied; the entries after them keep
// their earlier values. division_words must not exceed the pattern's array size.
void apply_pattern_fields(Pattern& pattern, const FilePattern& b) {
    pattern.name = b.name;
    pattern.beats_per_measure = b.beats_per_measure;
    pattern.divisions_per_beat = b.divisions_per_beat;
    pattern.key_transpose = b.key_transpose;
    pattern.loudness_offset = b.loudness_offset;
    pattern.tempo_scale = b.tempo_scale;
    std::copy_n(b.division_ticks.begin(), b.division_words, pattern.division_ticks.begin());
    pattern.solo_line = b.solo_line;
    pattern.swing_index = b.swing_index;
    pattern.program_set = b.program_set;
    pattern.lines = b.lines;
}

// Allocation gives pattern p exactly as many linked records as the file has notes, or fails with
// false. Only the note fields are written; each record's next link from the store is left as it
// is.
bool apply_pattern_notes(Context& ctx, int p, const FilePattern& b) {
    const int n = static_cast<int>(b.notes.size());
    if (!allocate_pattern_notes(ctx, p, n)) return false;
    // The store hands out n linked records; they are filled in list order.
    NoteRef ref = ctx.patterns[p].notes;
    for (const FileNote& fn : b.notes) {
        Note& note = ctx.store.pool[ref];
        note.line = fn.line;
        note.start = fn.start;
        note.length = fn.length;
        note.loudness = fn.loudness;
        ref = note.next;
    }
    return true;
}

// The notes of every pattern are released before any are allocated, so allocation starts from the
// freed store. Patterns past doc.patterns.size() keep their other fields but have no notes.
// doc.patterns.size() must not exceed kPatternCount.
void apply_document(Context& ctx, const DocumentFile& doc) {
    // Saved before anything is applied and written back at the end, so any change the apply steps
    // make to it is undone.
    const int16_t work_changed = ctx.settings.work_changed;
    for (int p = 0; p < kPatternCount; ++p) release_pattern_notes(ctx, p);
    apply_header(ctx, doc.header);
    for (size_t p = 0; p < doc.patterns.size(); ++p) {
        apply_pattern_fields(ctx.patterns[p], doc.patterns[p]);
        // A failed allocation goes to fatal with the message "Program Flaw: k_load_file()".
        if (!apply_pattern_notes(ctx, static_cast<int>(p), doc.patterns[p]))
            fatal(ctx, "Program Flaw: k_load_file()", false);
    }
    apply_tail(ctx, doc.tail);
    // Set after the tail, once every pattern it might name has been filled in.
    ctx.settings.current_pattern = doc.header.current_pattern;
    ctx.settings.work_changed = work_changed;  // the caller decides
}

// Holds the same score fields as the tail, without the kit, colours or other parts.
ScoreFile capture_score(const Context& ctx) {
    ScoreFile f;
    f.measure_count = ctx.score.measure_count;
    f.first_measure = ctx.score.first_measure;
    f.number_interval = ctx.score.number_interval;
    std::copy_n(ctx.score.pat.begin(), kMeasureSlots, f.score.begin());
    return f;
}

// As in apply_tail, the stored first_measure is not used: the view starts at row 0 and measure 0.
void apply_score(Context& ctx, const ScoreFile& f) {
    ctx.score.measure_count = f.measure_count;
    ctx.score.number_interval = f.number_interval;
    std::copy(f.score.begin(), f.score.end(), ctx.score.pat.begin());
    ctx.score.first_measure = 0;
    ctx.score.first_row = 0;
}

}  // namespace kadenzo

