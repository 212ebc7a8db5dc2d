// Editing the notepad text without any drawing: the cursor and what each key
// does to the 25 lines, and which lines the page must draw again. Every line
// keeps its zero bytes after its end, as the document file stores them.
#pragma once

#include "model/context.h"

namespace kadenzo::pages {

inline constexpr int kNoteLastLine = kNotepadLines - 1;
inline constexpr int kNoteMaxChars = kNotepadLineSize - 1;  // 83

struct NoteCursor {
    int line = 0;    // 0..24
    int column = 0;  // 0..the line's length
    bool operator==(const NoteCursor&) const = default;
};

// What a key changed on the screen: lines first..24 erased and drawn again
// (from_line), one line drawn again (line), the whole text area (all), or
// only the cursor moved (none).
struct NoteChange {
    enum What { none, line, from_line, all } what = none;
    int first = 0;
};

int line_length(const NotepadText& text, int line);
// 1 when nothing is kept in the line.
bool line_empty(const NotepadText& text, int line);

// One key: an extended key by its scan code (the cursor keys, Shift-Tab,
// Delete, Alt-D, Alt-X) or a plain key (Tab, Enter, Backspace, a printable
// character). Keys the notepad does not edit with change nothing.
NoteChange notepad_key(NotepadText& text, NoteCursor& cursor, int code, bool extended);

// Where Home/End/PgDn and the like put the cursor, for the page and tests.
NoteCursor end_of_text(const NotepadText& text);

}  // namespace kadenzo::pages
