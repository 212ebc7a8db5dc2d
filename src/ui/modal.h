// The modal dialog pattern in pieces every dialog shares: waiting for the
// next key or click, editing a value button, and drawing an option group.
// A dialog opens its dbox, draws it, then loops:
//     for (;;) {
//         DialogEvent e = dialog_event(tk);
//         if (e.accept() || e.cancel()) break;
//         if (e.hit == 3) v = edit_value(tk, 3, v, 1, 32, 2);
//         ...
//     }
// and copies its values on accept before dbox_close.
#pragma once

#include "ui/toolkit.h"

namespace kadenzo::ui {

struct DialogEvent {
    int key = 0;            // the key, when one was pressed
    bool extended = false;  // the key is a scan code
    bool click = false;     // a left click (released); hit is the button under the pointer
    bool right = false;     // a right click (released); hit as for a left click
    int hit = -1;

    bool is_key(int code) const { return !click && !extended && key == code; }
    bool accept() const;    // Enter
    bool cancel() const;    // Escape
};

// Waits, polling the tick and sleeping, for the next key, left click or
// right click in the open dialog. A quit request (window closed, script ended) reads as Escape.
DialogEvent dialog_event(Toolkit& tk);

// A value button: the value is typed into button index (numbox, maxchar
// characters, no minus sign when low >= 0), its integer part clamped to
// low..high and shown again when the clamp changed it. Returns the new value.
int edit_value(Toolkit& tk, int index, int value, int low, int high, int maxchar);

// Option buttons first .. first + count - 1 over their button rectangles,
// button first + selected on (selected outside the group: none).
void draw_options(Toolkit& tk, int first, int count, int selected);

}  // namespace kadenzo::ui
