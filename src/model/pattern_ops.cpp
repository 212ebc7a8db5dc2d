// The whole-beat, whole-line and whole-pattern edits. Notes are kept sorted by
// start, then line; shifting every note from some start onwards by the same
// amount keeps that order, so beat edits change starts in place, while line
// edits go through delete and insert so that each note finds its new place.
#include "model/pattern_ops.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "model/fatal.h"
#include "model/pattern_defaults.h"

namespace kadenzo::pattern {

namespace {

bool valid_pattern(int p) { return p >= 0 && p < kPatternCount; }
bool valid_line(int line) { return line >= 0 && line < kLineCount; }

// Calls fn for every note of pattern p, in list order.
template <class Fn>
void for_each_note(Context& ctx, int p, Fn fn) {
    NoteRef ref = ctx.patterns[p].notes;
    for (int i = 0; i < ctx.patterns[p].note_count; ++i) {
        Note& note = ctx.store.pool[ref];
        ref = note.next;
        fn(note);
    }
}

// Deletes every note of pattern p for which pred holds.
template <class Pred>
void delete_notes_if(Context& ctx, int p, Pred pred) {
    NoteRef ref = ctx.patterns[p].notes;
    for (int i = 0; i < ctx.patterns[p].note_count;) {
        const Note& note = ctx.store.pool[ref];
        const NoteRef next = note.next;  // the record is reused once deleted
        if (pred(note))
            delete_note(ctx, p, i);  // the next note takes index i
        else
            ++i;
        ref = next;
    }
}

// Copies of the notes of pattern p (of one line, or all for line -1), in list order.
std::vector<Note> copy_notes_of(Context& ctx, int p, int line) {
    std::vector<Note> out;
    for_each_note(ctx, p, [&](const Note& note) {
        if (line < 0 || note.line == line) out.push_back(note);
    });
    return out;
}

// The position each line moves to when sorted: channel ascending, then key
// descending, then old order. Keys are compared as the unsigned byte they
// hold, so that a line with an out-of-range key or channel still gets a place.
std::array<int, kLineCount> sorted_positions(const std::array<PatternLine, kLineCount>& lines) {
    std::array<int, kLineCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const PatternLine& la = lines[a];
        const PatternLine& lb = lines[b];
        if (la.channel != lb.channel) return la.channel < lb.channel;
        return static_cast<uint8_t>(la.key) > static_cast<uint8_t>(lb.key);
    });
    std::array<int, kLineCount> position{};
    for (int k = 0; k < kLineCount; ++k) position[order[k]] = k;
    return position;
}

void copy_settings(const Pattern& from, Pattern& to) {
    to.beats_per_measure = from.beats_per_measure;
    to.divisions_per_beat = from.divisions_per_beat;
    to.key_transpose = from.key_transpose;
    to.loudness_offset = from.loudness_offset;
    to.tempo_scale = from.tempo_scale;
    to.swing_index = from.swing_index;
    to.division_ticks = from.division_ticks;
    to.program_set = from.program_set;
}

// Replaces the notes of `to` by copies of those of `from`; false when the
// store cannot hold them (`to` is then left without notes).
bool copy_notes(Context& ctx, int from, int to) {
    const Pattern& source = ctx.patterns[from];
    if (!allocate_pattern_notes(ctx, to, source.note_count)) return false;
    NoteRef s = source.notes;
    NoteRef d = ctx.patterns[to].notes;
    for (int i = 0; i < source.note_count; ++i) {
        const Note& sn = ctx.store.pool[s];
        Note& dn = ctx.store.pool[d];
        dn.line = sn.line;
        dn.start = sn.start;
        dn.length = sn.length;
        dn.loudness = sn.loudness;
        s = sn.next;
        d = dn.next;
    }
    return true;
}

}  // namespace

bool can_insert_beat(const Pattern& pattern) {
    return pattern.beats_per_measure < kMaxBeats &&
           (pattern.beats_per_measure + 1) * pattern.divisions_per_beat <= kMaxMeasureDivisions;
}

bool can_delete_beat(const Pattern& pattern) { return pattern.beats_per_measure > 1; }

void insert_beat(Context& ctx, int p, int beat) {
    if (!valid_pattern(p)) return;
    Pattern& pattern = ctx.patterns[p];
    if (!can_insert_beat(pattern) || beat < 0 || beat > pattern.beats_per_measure) return;
    const int dpb = pattern.divisions_per_beat;
    const int from = beat * dpb;
    for_each_note(ctx, p, [&](Note& note) {
        if (note.start >= from) note.start = static_cast<int8_t>(note.start + dpb);
    });
    ++pattern.beats_per_measure;
    ctx.settings.work_changed = 1;
}

void clear_beat(Context& ctx, int p, int beat) {
    if (!valid_pattern(p)) return;
    const int dpb = ctx.patterns[p].divisions_per_beat;
    const int first = beat * dpb;
    const int end = first + dpb;
    delete_notes_if(ctx, p, [&](const Note& note) { return note.start >= first && note.start < end; });
    ctx.settings.work_changed = 1;
}

void delete_beat(Context& ctx, int p, int beat) {
    if (!valid_pattern(p)) return;
    Pattern& pattern = ctx.patterns[p];
    if (!can_delete_beat(pattern) || beat < 0 || beat >= pattern.beats_per_measure) return;
    clear_beat(ctx, p, beat);
    const int dpb = pattern.divisions_per_beat;
    const int b = beat * dpb;
    const int e = b + dpb;
    for_each_note(ctx, p, [&](Note& note) {
        const int end = note.start + note.length;
        if (note.start >= b)
            note.start = static_cast<int8_t>(note.start - dpb);
        else if (end > e)
            note.length = static_cast<int8_t>(note.length - dpb);  // spans the removed beat
        else if (end > b)
            note.length = static_cast<int8_t>(b - note.start);  // ended inside it
    });
    --pattern.beats_per_measure;
    ctx.settings.work_changed = 1;
}

void clear_line(Context& ctx, int p, int line) {
    if (!valid_pattern(p)) return;
    delete_notes_if(ctx, p, [&](const Note& note) { return note.line == line; });
    ctx.settings.work_changed = 1;
}

bool copy_line(Context& ctx, int p, int from, int to) {
    if (!valid_pattern(p) || !valid_line(from) || !valid_line(to)) return false;
    if (from == to) return true;
    const std::vector<Note> source = copy_notes_of(ctx, p, from);
    clear_line(ctx, p, to);
    for (const Note& note : source) {
        if (!insert_note(ctx, p, to, note.start, note.length, note.loudness, true)) return false;
    }
    return true;
}

bool move_line(Context& ctx, int p, int from, int to) {
    if (!valid_pattern(p) || !valid_line(from) || !valid_line(to)) return false;
    if (from == to) return true;
    // A failed copy keeps the source, so no note is lost.
    if (!copy_line(ctx, p, from, to)) return false;
    clear_line(ctx, p, from);
    return true;
}

void offset_line(Context& ctx, int p, int line, int offset) {
    if (!valid_pattern(p) || offset == 0) return;
    const int m = ctx.patterns[p].measure_divisions();
    if (m <= 0) return;
    std::vector<Note> moved = copy_notes_of(ctx, p, line);
    for (Note& note : moved) note.start = static_cast<int8_t>(((note.start + offset) % m + m) % m);
    clear_line(ctx, p, line);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        if (!insert_note(ctx, p, line, it->start, it->length, it->loudness, false))
            fatal(ctx, "Program Flaw: k_offset_line():", true);
    }
    normalize_pattern(ctx, p);
    ctx.settings.work_changed = 1;
}

void sort_lines(Context& ctx, int p) {
    if (!valid_pattern(p)) return;
    Pattern& pattern = ctx.patterns[p];
    const std::vector<Note> notes = copy_notes_of(ctx, p, -1);
    const std::array<PatternLine, kLineCount> lines = pattern.lines;
    const std::array<int, kLineCount> position = sorted_positions(lines);
    reset_pattern(ctx, p, false);
    for (const Note& note : notes) {
        const int line = valid_line(note.line) ? position[note.line] : note.line;
        if (!insert_note(ctx, p, line, note.start, note.length, note.loudness, false))
            fatal(ctx, "Program Flaw: k_sort_lines():", true);
    }
    // The reset cleared the lines' playing options; every line comes back whole.
    for (int i = 0; i < kLineCount; ++i) pattern.lines[position[i]] = lines[i];
    ctx.settings.work_changed = 1;
}

bool copy_pattern_info(Context& ctx, int from, int to, bool settings, bool kit_info, bool notes) {
    if (!valid_pattern(from) || !valid_pattern(to)) return false;
    if (from == to) return true;
    ctx.settings.work_changed = 1;
    const Pattern& source = ctx.patterns[from];
    Pattern& target = ctx.patterns[to];
    if (settings) copy_settings(source, target);
    if (kit_info) {
        target.solo_line = source.solo_line;
        target.lines = source.lines;
    }
    if (notes && !copy_notes(ctx, from, to)) return false;
    if (settings || notes) normalize_pattern(ctx, to);
    return true;
}

}  // namespace kadenzo::pattern
