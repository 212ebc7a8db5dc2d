// Input and waiting: the mouse and key words every read refreshes, the
// polling of the playback tick, presenting the screen and sleeping while
// nothing happens. Every toolkit loop is built from these, so none of them
// spins a core or starves playback.
#pragma once

#include "gfx/rect.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// How long an idle loop sleeps when no input, wake-up or tick arrives.
inline constexpr int kIdleWaitMs = 50;

// Runs the playback tick when one is due.
void tick(Toolkit& tk);
// Shows the framebuffer and the pointer (the platform skips unchanged pictures).
void present(Toolkit& tk);
// One idle pass: poll the tick, present, sleep until input or timeout_ms.
void idle(Toolkit& tk, int timeout_ms = kIdleWaitMs);
// Shows r pressed (inverted) for ms milliseconds without waiting: the idle
// loop brings it back when the time is up. A dialog or menu that opens, or
// another flash, brings it back at once; a page change drops it.
void flash_pressed(Toolkit& tk, const gfx::Rect& r, int ms);
// Brings a pressed look back now (force) or once its time is up.
void settle_flash(Toolkit& tk, bool force = false);
// True once the window was closed or a headless script has ended. Toolkit
// loops then end the way Escape, a release or leaving a field ends them.
bool quit_requested(Toolkit& tk);

// Reads the mouse into the input words (logical position, buttons) and moves
// the pointer with it; returns the buttons (4 left, 2 middle, 1 right).
int read_mouse(Toolkit& tk);
// 0 when no key is waiting; else stores the key in the key words and returns 1.
int poll_key(Toolkit& tk);
// 0 when no button is down; else waits until every button is released and
// returns the buttons first seen (4 left, 1 right).
int wait_click(Toolkit& tk);
// 1 when the last polled pointer position is inside r.
int mouse_in(const Toolkit& tk, const gfx::Rect& r);
// Raises value to low or lowers it to high: 0 unchanged, 1 changed, 2 when
// low > high made both happen.
int clamp(int16_t& value, int low, int high);
int clamp(int& value, int low, int high);

// The stored pointer position in device pixels, and back; the device
// position of the last mouse read is kept exact.
struct DevicePoint {
    int x = 0;
    int y = 0;
    bool operator==(const DevicePoint&) const = default;
};
DevicePoint mouse_to_device(const Toolkit& tk);
void mouse_to_logical(Toolkit& tk, DevicePoint p);

// At start-up, once the graphics screen is set: the arrow pointer at the
// centre of the screen (359, 173), shown and following the mouse, and the
// toolkit's colours and font in the kit.
void toolkit_start(Toolkit& tk);
// Hides the pointer and clears the screen, before leaving the program.
void graphics_off(Toolkit& tk);
// Where a drive or directory could not be read: the critical-error word
// becomes 1, and the failing call reports an error to its caller.
void critical_error_handler(Toolkit& tk);

}  // namespace kadenzo::ui
