// The note pool and the ordered note lists. A running playback holds a cursor
// into the list it plays (note_cursor) and the count of notes it has consumed
// in this pass (notes_done); every change of that list keeps notes_done equal
// to the cursor's position, so the playback neither skips nor repeats notes
// and never follows a link into a released record.
#include "model/note_store.h"

#include <cassert>
#include <climits>

#include "model/context.h"
#include "model/fatal.h"

namespace kadenzo {

namespace {

Pattern& pattern_of(Context& ctx, int p) {
    assert(p >= 0 && p < kPatternCount);
    return ctx.patterns[p];
}

bool playing_pattern(const Context& ctx, int p) {
    return ctx.rt.playing != 0 && ctx.play.play_pattern == p;
}

void poll_tick(Context& ctx) {
    if (ctx.hooks.poll_tick) ctx.hooks.poll_tick(ctx);
}

void push_free(NoteStore& store, NoteRef ref) {
    store.pool[ref].next = store.free_list;
    store.free_list = ref;
    ++store.free_count;
}

// After the whole list of the playing pattern was replaced, the pass has
// nothing left to play: the cursor stands at the end of the new list.
void park_cursor_at_end(Context& ctx, int p) {
    if (!playing_pattern(ctx, p)) return;
    ctx.play.note_cursor = kNoNote;
    ctx.play.notes_done = ctx.patterns[p].note_count;
}

// Unlinks `ref`, the note at position `index` of pattern p whose predecessor
// is `prev` (kNoNote for the head), and returns it to the store.
void unlink_note(Context& ctx, int p, NoteRef prev, NoteRef ref, int index) {
    Pattern& pattern = ctx.patterns[p];
    NoteStore& store = ctx.store;
    const NoteRef next = store.pool[ref].next;
    if (playing_pattern(ctx, p)) {
        if (ctx.play.note_cursor == ref)
            ctx.play.note_cursor = next;
        else if (index < ctx.play.notes_done)
            --ctx.play.notes_done;  // an already played note left the list
    }
    if (prev == kNoNote)
        pattern.notes = next;
    else
        store.pool[prev].next = next;
    --pattern.note_count;
    push_free(store, ref);
    ctx.settings.work_changed = 1;
}

// The record at position index and its predecessor; a position outside the
// list is a program flaw.
NoteRef walk_to(Context& ctx, int p, int index, NoteRef* prev) {
    Pattern& pattern = pattern_of(ctx, p);
    if (index < 0 || index >= pattern.note_count) fatal(ctx, "Program Flaw: k_getnoteptr()", true);
    NoteRef before = kNoNote;
    NoteRef ref = pattern.notes;
    for (int i = 0; i < index; ++i) {
        before = ref;
        ref = ctx.store.pool[ref].next;
    }
    if (prev) *prev = before;
    return ref;
}

void report_store_full(Context& ctx) {
    if (ctx.rt.playing != 0 && ctx.hooks.stop_playback) ctx.hooks.stop_playback(ctx);
    const bool must_redraw = ctx.hooks.show_message && ctx.hooks.show_message(ctx, 1);
    if (must_redraw && ctx.hooks.redraw_page) ctx.hooks.redraw_page(ctx);
}

// Step 1 of normalisation: notes starting past the measure go, notes running
// past its end are cut at the end (to at least one division).
bool clip_to_measure(Context& ctx, int p) {
    Pattern& pattern = ctx.patterns[p];
    const int m = pattern.measure_divisions();
    bool changed = false;
    NoteRef prev = kNoNote;
    NoteRef cur = pattern.notes;
    for (int i = 0; i < pattern.note_count;) {
        Note& note = ctx.store.pool[cur];
        const NoteRef next = note.next;
        if (note.start >= m) {
            unlink_note(ctx, p, prev, cur, i);  // the next note takes index i
            changed = true;
        } else {
            const int length = note.start + note.length > m ? m - note.start : note.length;
            const int8_t clipped = static_cast<int8_t>(length < 1 ? 1 : length);
            changed |= clipped != note.length;
            note.length = clipped;
            prev = cur;
            ++i;
        }
        cur = next;
    }
    return changed;
}

// Step 2: on each line, a note is shortened until it ends where the line's
// next note starts; two notes with one start leave the first with length 0.
bool remove_overlaps(Context& ctx, int p) {
    const Pattern& pattern = ctx.patterns[p];
    bool changed = false;
    for (int line = 0; line < kLineCount; ++line) {
        Note* previous = nullptr;
        NoteRef ref = pattern.notes;
        for (int i = 0; i < pattern.note_count; ++i) {
            Note& note = ctx.store.pool[ref];
            ref = note.next;
            if (note.line != line) continue;
            while (previous && previous->length > INT8_MIN &&
                   previous->start + previous->length > note.start) {
                --previous->length;
                changed = true;
            }
            previous = &note;
        }
    }
    return changed;
}

// Step 3: notes left without length go.
bool drop_empty_notes(Context& ctx, int p) {
    Pattern& pattern = ctx.patterns[p];
    bool changed = false;
    NoteRef prev = kNoNote;
    NoteRef cur = pattern.notes;
    for (int i = 0; i < pattern.note_count;) {
        const Note& note = ctx.store.pool[cur];
        const NoteRef next = note.next;
        if (note.length <= 0) {
            unlink_note(ctx, p, prev, cur, i);
            changed = true;
        } else {
            prev = cur;
            ++i;
        }
        cur = next;
    }
    return changed;
}

}  // namespace

NoteRef take_note(Context& ctx) {
    NoteStore& store = ctx.store;
    if (store.free_count <= 0 || store.free_list == kNoNote) return kNoNote;
    const NoteRef ref = store.free_list;
    store.free_list = store.pool[ref].next;
    --store.free_count;
    store.pool[ref] = Note{};
    return ref;
}

void release_pattern_notes(Context& ctx, int p) {
    Pattern& pattern = pattern_of(ctx, p);
    NoteRef ref = pattern.notes;
    for (int i = 0; i < pattern.note_count; ++i) {
        const NoteRef next = ctx.store.pool[ref].next;
        push_free(ctx.store, ref);
        ref = next;
    }
    if (pattern.note_count > 0) ctx.settings.work_changed = 1;
    pattern.note_count = 0;
    pattern.notes = kNoNote;
    park_cursor_at_end(ctx, p);
}

bool allocate_pattern_notes(Context& ctx, int p, int n) {
    release_pattern_notes(ctx, p);
    if (n < 0) return false;
    Pattern& pattern = ctx.patterns[p];
    NoteRef head = kNoNote;
    NoteRef tail = kNoNote;
    for (int i = 0; i < n; ++i) {
        const NoteRef ref = take_note(ctx);
        if (ref == kNoNote) {  // dry part-way: give back what was taken
            for (NoteRef r = head; i > 0; --i) {
                const NoteRef next = ctx.store.pool[r].next;
                push_free(ctx.store, r);
                r = next;
            }
            return false;
        }
        if (tail == kNoNote)
            head = ref;
        else
            ctx.store.pool[tail].next = ref;
        tail = ref;
    }
    pattern.notes = head;
    pattern.note_count = static_cast<int16_t>(n);
    if (n > 0) ctx.settings.work_changed = 1;
    park_cursor_at_end(ctx, p);
    return true;
}

Note& note_at(Context& ctx, int p, int index) {
    return ctx.store.pool[walk_to(ctx, p, index, nullptr)];
}

int find_note_at(Context& ctx, int p, int line, int division) {
    const Pattern& pattern = pattern_of(ctx, p);
    NoteRef ref = pattern.notes;
    for (int i = 0; i < pattern.note_count; ++i) {
        poll_tick(ctx);
        const Note& note = ctx.store.pool[ref];
        if (note.line == line && note.start <= division && division <= note.start + note.length - 1)
            return i;
        ref = note.next;
    }
    return -1;
}

int next_note_start(Context& ctx, int p, int line, int division) {
    const Pattern& pattern = pattern_of(ctx, p);
    NoteRef ref = pattern.notes;
    for (int i = 0; i < pattern.note_count; ++i) {
        poll_tick(ctx);
        const Note& note = ctx.store.pool[ref];
        if (note.line == line && note.start >= division) return note.start;
        ref = note.next;
    }
    return pattern.measure_divisions();
}

bool insert_note(Context& ctx, int p, int line, int start, int length, int loudness,
                 bool report) {
    Pattern& pattern = pattern_of(ctx, p);
    const NoteRef ref = take_note(ctx);
    if (ref == kNoNote) {
        if (report) report_store_full(ctx);
        return false;
    }
    Note& note = ctx.store.pool[ref];
    note.line = static_cast<int8_t>(line);
    note.start = static_cast<int8_t>(start);
    note.length = static_cast<int8_t>(length);
    note.loudness = static_cast<uint8_t>(loudness);
    note.next = kNoNote;

    // An equal start and line stops the walk: the new note goes first.
    NoteRef prev = kNoNote;
    NoteRef cur = pattern.notes;
    int k = 0;
    for (; k < pattern.note_count; ++k) {
        const Note& c = ctx.store.pool[cur];
        if (!(c.start < note.start || (c.start == note.start && c.line < note.line))) break;
        prev = cur;
        cur = c.next;
    }
    if (k < pattern.note_count) note.next = cur;
    if (prev == kNoNote)
        pattern.notes = ref;
    else
        ctx.store.pool[prev].next = ref;
    ++pattern.note_count;
    ctx.settings.work_changed = 1;
    if (playing_pattern(ctx, p) && ctx.play.notes_done >= k) ++ctx.play.notes_done;
    return true;
}

void delete_note(Context& ctx, int p, int index) {
    NoteRef prev = kNoNote;
    const NoteRef ref = walk_to(ctx, p, index, &prev);
    unlink_note(ctx, p, prev, ref, index);
}

void normalize_pattern(Context& ctx, int p) {
    assert(p >= 0 && p < kPatternCount);
    bool changed = clip_to_measure(ctx, p);
    changed |= remove_overlaps(ctx, p);
    changed |= drop_empty_notes(ctx, p);
    if (changed) ctx.settings.work_changed = 1;
}

}  // namespace kadenzo
