// The note store: one pool of 6400 notes shared by all patterns, and the
// primitive operations on a pattern's note list. A list is ordered by start,
// then line, and always walked by its note_count. Every change of a pattern's
// notes goes through here, so that a playback running over the list keeps a
// valid cursor.
#pragma once

#include <cstdint>
#include <vector>

#include "model/document.h"

namespace kadenzo {

struct Context;

struct NoteStore {
    std::vector<Note> pool;      // kNotePoolSize records, obtained once
    NoteRef free_list = kNoNote;  // head of the chain of unused records
    int16_t free_count = 0;      // records that may still be taken
};

// Unlinks the head of free_list; kNoNote when the store is empty.
NoteRef take_note(Context& ctx);

// Returns all of pattern p's records to free_list; the list becomes empty.
void release_pattern_notes(Context& ctx, int p);

// Replaces pattern p's list by n fresh records for the caller to fill in
// order. When the store runs dry the pattern is left empty and false returned.
bool allocate_pattern_notes(Context& ctx, int p, int n);

// The index-th note of pattern p; an index outside the list is a program flaw.
Note& note_at(Context& ctx, int p, int index);

// Index of the first note on that line that covers the division, or -1.
int find_note_at(Context& ctx, int p, int line, int division);

// Start of the first note on that line at or after the division, or the
// measure length when there is none.
int next_note_start(Context& ctx, int p, int line, int division);

// Links a new note into its place in the order. With the store full and report
// set, the user is told (message 1) after playback has been stopped.
bool insert_note(Context& ctx, int p, int line, int start, int length, int loudness,
                 bool report);

// Unlinks the index-th note and returns it to the store.
void delete_note(Context& ctx, int p, int index);

// Brings the notes back into the measure after a meter change, a copy or a
// move: clips to the measure, removes overlaps on each line, drops empty notes.
void normalize_pattern(Context& ctx, int p);

}  // namespace kadenzo
