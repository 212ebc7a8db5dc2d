// The whole-beat, whole-line and whole-pattern edits of a pattern's notes,
// without any dialog: the prompt strips and the copy dialog
// (pattern_dialogs.h) call these once the user has chosen where. Every
// change goes through the note store and sets work_changed.
#pragma once

#include "model/context.h"

namespace kadenzo::pattern {

// A beat can be inserted or appended: fewer than 32 beats and the longer
// measure still holds at most 64 divisions.
bool can_insert_beat(const Pattern& pattern);
// A beat can be deleted: more than one beat.
bool can_delete_beat(const Pattern& pattern);

// Every note starting at or after beat `beat` moves one beat later; one beat
// more. Appending after beat b is insert_beat(b + 1).
void insert_beat(Context& ctx, int p, int beat);
// Deletes the notes that start inside the beat.
void clear_beat(Context& ctx, int p, int beat);
// Clears the beat, pulls later notes one beat earlier and shortens notes that
// spanned or ended in it; one beat fewer.
void delete_beat(Context& ctx, int p, int beat);
// Deletes every note of the line.
void clear_line(Context& ctx, int p, int line);
// Replaces the target line's notes by copies of the source line's (false when
// the store ran out; the notes copied so far stay). Nothing when from == to.
bool copy_line(Context& ctx, int p, int from, int to);
// copy_line, then the source line's notes deleted (not when the copy failed).
bool move_line(Context& ctx, int p, int from, int to);
// Shifts the line's notes by offset divisions, wrapping around the measure,
// then normalizes the pattern. Nothing for offset 0.
void offset_line(Context& ctx, int p, int line, int offset);
// Reorders the lines by channel ascending, then key descending, then old
// order; the notes follow their lines, solo_line keeps its number.
void sort_lines(Context& ctx, int p);
// Copies what the flags name from pattern `from` to pattern `to`; false when
// the store cannot hold the notes (the target is then left without notes).
bool copy_pattern_info(Context& ctx, int from, int to, bool settings, bool kit_info, bool notes);

}  // namespace kadenzo::pattern
