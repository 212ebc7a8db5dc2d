// The few drawing steps the menu bar needs, on the graphics kit in the
// toolkit's colours and screen font: frames, inverting and greying a
// rectangle's inside, text, and the screen copy under a pull-down. Private to
// the menu bar files.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/rect.h"

namespace kadenzo::ui {

struct Toolkit;

namespace menu_paint {

// n one-pixel frames, each one pixel inside the one before.
void frame_box(Toolkit& tk, const gfx::Rect& r, int n);
// Inverts the inside; twice restores the picture.
void invert_inside(Toolkit& tk, const gfx::Rect& r);
// Dims what is drawn inside: the halftone's gaps take the background colour.
void grey_inside(Toolkit& tk, const gfx::Rect& r);
void erase_rect(Toolkit& tk, const gfx::Rect& r);
void line(Toolkit& tk, int x1, int y1, int x2, int y2);
// Left end at x, baseline at y.
void draw_text(Toolkit& tk, int x, int y, std::string_view s);
// Centred across and up and down at (x, y).
void draw_text_centred(Toolkit& tk, int x, int y, std::string_view s);
// Copies the screen under r into `saved` when the copy takes 1..65 535 bytes
// and memory allows (false and `saved` empty otherwise); then erases r and
// draws n frames on it.
bool save_under(Toolkit& tk, const gfx::Rect& r, std::vector<uint8_t>& saved, int n);
// Puts a copy taken by save_under back at r.
void restore_under(Toolkit& tk, const gfx::Rect& r, const std::vector<uint8_t>& saved);

}  // namespace menu_paint
}  // namespace kadenzo::ui
