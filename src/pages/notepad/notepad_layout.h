// Where the notepad's text sits: the framed text area, one 12-pixel band
// per line from the top, and the cursor cell, placed as if every character
// were as wide as a space (the screen font is fixed-width, so they agree).
#pragma once

#include "gfx/rect.h"
#include "pages/notepad/notepad_text.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pages {

inline const gfx::Rect kNoteTextArea(4, 2, 715, 326);
inline constexpr int kNoteLinePitch = 12;

// Areas of the page.
inline constexpr int kNoteAreaText = 0;
inline constexpr int kNoteAreaCursor = 1;

// The baseline of line l (line 0 at the top).
inline int note_baseline(int line) { return 314 - kNoteLinePitch * line; }
// The left end of the text: one space width inside the area's edge.
int note_text_left(ui::ProgramToolkit& tk);
// The cursor cell of a position.
gfx::Rect cursor_cell(ui::ProgramToolkit& tk, const NoteCursor& c);
// The strip a line's glyphs take, erased before the line is drawn again.
gfx::Rect line_strip(ui::ProgramToolkit& tk, int line);
// The strip of lines first..24 together.
gfx::Rect lines_strip(ui::ProgramToolkit& tk, int first);

// The position a click at (x, y) gives: the line whose band (baseline up to
// baseline + 12) holds y (the cursor's line when none does), and the first
// character whose right end lies right of x (the line's end when none does).
NoteCursor position_at(ui::ProgramToolkit& tk, const NotepadText& text, const NoteCursor& cursor, int x, int y);

}  // namespace kadenzo::pages
