// Operations on the one modal dialog record (`dbox`) and on the clickable
// areas of the page that is shown (`sbox`). Allocation failures end the
// program through the host's fatal, with the emergency save.
#pragma once

#include <string_view>

#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// count buttons with empty labels; the box (x1, y1)-(x2, y2).
void dbox_open(Toolkit& tk, int count, int x1, int y1, int x2, int y2);
// Button index's rectangle and label (at most 15 characters are kept).
void dbox_button(Toolkit& tk, int index, int x1, int y1, int x2, int y2, std::string_view label);
// How many times the program's dialogs frame their box (mode 1 of dbox_draw).
inline constexpr int kDialogFrames = 3;

// Mode 1 saves the screen under the box and frames it `border` times; other
// modes leave the box to the caller. A title (when not null) goes in a
// reversed band along the top; then every button is framed and labelled.
void dbox_draw(Toolkit& tk, int mode, int border, const char* title);
// The lowest button index under the pointer, or -1; also kept in dbox.hit.
int dbox_hit(Toolkit& tk);
// Shows value ("%d") as button index's caption; the label is not changed.
void dbox_number(Toolkit& tk, int value, int index);
// Frees the buttons, puts the saved screen back, and asks the current
// page's redraw to refresh what the flags say (with the box's rectangle when
// nothing was saved; with the full screen when flags is -1).
void dbox_close(Toolkit& tk, int flags);

// count areas, all zero; frees any previous ones.
void sbox_open(Toolkit& tk, int count);
void sbox_free(Toolkit& tk);
void sbox_rect(Toolkit& tk, int index, int x1, int y1, int x2, int y2);
// The lowest area index under the pointer, or -1; also kept in sbox.hit.
int sbox_hit(Toolkit& tk);
// Shows value ("%d") centred in area index.
void sbox_number(Toolkit& tk, int value, int index);

}  // namespace kadenzo::ui
