// Helpers shared by the core tests: a context whose exit hook can be observed,
// and the notes of a pattern as plain values.
#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "model/context.h"

namespace kadenzo::test {

// Thrown by the test exit hook so that a test can watch fatal end the program.
struct ExitCalled {
    int code;
};

inline Hooks observable_hooks() {
    Hooks hooks;
    hooks.exit_program = [](int code) { throw ExitCalled{code}; };
    return hooks;
}

inline std::unique_ptr<Context> make_context(int16_t display_type = 15) {
    return std::make_unique<Context>(observable_hooks(), display_type);
}

// (start, line, length) of each note in list order.
using NoteKey = std::tuple<int, int, int>;

inline std::vector<NoteKey> notes_of(const Context& ctx, int p) {
    std::vector<NoteKey> out;
    NoteRef ref = ctx.patterns[p].notes;
    for (int i = 0; i < ctx.patterns[p].note_count; ++i) {
        const Note& n = ctx.store.pool[ref];
        out.emplace_back(n.start, n.line, n.length);
        ref = n.next;
    }
    return out;
}

// Position of the playback cursor in pattern p's list; the note count when the
// cursor stands past the last note.
inline int cursor_position(const Context& ctx, int p) {
    NoteRef ref = ctx.patterns[p].notes;
    for (int i = 0; i < ctx.patterns[p].note_count; ++i) {
        if (ref == ctx.play.note_cursor) return i;
        ref = ctx.store.pool[ref].next;
    }
    return ctx.play.note_cursor == kNoNote ? ctx.patterns[p].note_count : -1;
}

// Starts a pass over pattern p the way transport does.
inline void start_pass(Context& ctx, int p) {
    ctx.rt.playing = 1;
    ctx.play.play_pattern = static_cast<int16_t>(p);
    ctx.play.notes_done = 0;
    ctx.play.note_cursor = ctx.patterns[p].notes;
}

// Consumes the note at the cursor the way the playback tick does.
inline void consume_note(Context& ctx) {
    ctx.play.note_cursor = ctx.store.pool[ctx.play.note_cursor].next;
    ++ctx.play.notes_done;
}

}  // namespace kadenzo::test
