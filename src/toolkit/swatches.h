// The pieces the colour and loudness dialogs share: the marker cell that
// points at the item being edited, and the palettes of the 16 colours and the
// 32 fill patterns laid out as grids of dialog buttons.
#pragma once

#include "gfx/rect.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

inline constexpr int kColourCount = 16;
inline constexpr int kFillPatternCount = 32;
// Code 16 of the screen font: a right-pointing triangle.
inline constexpr char kMarkerChar = 16;

// The marker glyph centred in the cell, or the cell left empty.
void draw_marker_cell(Toolkit& tk, const gfx::Rect& r, bool on);

// Buttons first .. first + count - 1 of the open dialog in rows of `columns`:
// button first + i spans x1 + dx (i mod columns) .. x2 + dx (i mod columns)
// and y1 - dy (i div columns) .. y2 - dy (i div columns).
void place_button_grid(Toolkit& tk, int first, int count, int columns, const gfx::Rect& first_rect, int dx, int dy);

// Buttons first .. first + 15 painted solid in colours 0..15.
void draw_colour_buttons(Toolkit& tk, int first);
// Buttons first .. first + 31 filled with fill patterns 0..31.
void draw_pattern_buttons(Toolkit& tk, int first);

}  // namespace kadenzo::ui
