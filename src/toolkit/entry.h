// The typed-entry controls: numbox for a number, textbox for a line of text,
// getchar for one keystroke into a name field that its dialog shows. A
// maxchar out of range is a programming error and ends the program.
#pragma once

#include <span>
#include <string_view>

#include "gfx/rect.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// Edits a number in r, highlighted, until Enter, a left click anywhere or the
// pointer leaving r. maxchar 1..11; decimals 1 allows a point; no_minus
// refuses "-"; digits 2 or 3 redisplays with that many decimals ("%f"
// otherwise), and decimals 0 redisplays the integer part. An entry that reads
// as 0 without starting with "0" keeps the initial value. The result is the
// toolkit's one numbox value, overwritten by the next call.
const double* numbox(Toolkit& tk, const gfx::Rect& r, int maxchar, double initial, int decimals, int no_minus,
                     int digits);

// Edits text in r, highlighted: 1 when ended by Enter, 0 by a click outside
// r or the pointer leaving it. The text cursor starts after the text; a
// click in r moves it to the gap between characters nearest the click, Left,
// Right, Home and End move it along the text; typing goes in at the cursor,
// Backspace takes out the character before it, Delete empties the text. result must hold maxchar + 1 bytes; it
// holds the edited text in every case.
int textbox(Toolkit& tk, const gfx::Rect& r, int maxchar, std::string_view initial, std::span<char> result);

// One keystroke into the name s shown in r (s holds maxchar + 1 bytes):
// 0 when no key waited or the key was used; 1 for an extended key other than
// Delete; otherwise the key itself (Enter, Escape, a character that did not
// fit) for the caller to act on.
int getchar(Toolkit& tk, const gfx::Rect& r, int maxchar, std::span<char> s);

// A character textbox and getchar take: letter, digit, space or punctuation.
bool printable_key(int code);

}  // namespace kadenzo::ui
