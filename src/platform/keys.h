// Key codes as the BIOS keyboard service delivered them: ASCII codes for the
// ordinary keys, PC scan codes (with Key::extended set) for the rest.
#pragma once

#include "platform/platform.h"

namespace kadenzo::platform {

// Ordinary keys (ASCII).
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;

// Extended keys (scan codes).
constexpr int SCAN_SHIFT_TAB = 0x0F;
constexpr int SCAN_F1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr int SCAN_HOME = 0x47;
constexpr int SCAN_UP = 0x48;
constexpr int SCAN_PGUP = 0x49;
constexpr int SCAN_LEFT = 0x4B;
constexpr int SCAN_RIGHT = 0x4D;
constexpr int SCAN_END = 0x4F;
constexpr int SCAN_DOWN = 0x50;
constexpr int SCAN_PGDN = 0x51;
constexpr int SCAN_INSERT = 0x52;
constexpr int SCAN_DELETE = 0x53;
constexpr int SCAN_SHIFT_F1 = 0x54;  // Shift-F1..Shift-F10 are 0x54..0x5D
constexpr int SCAN_CTRL_F1 = 0x5E;   // Ctrl-F1..Ctrl-F10 are 0x5E..0x67
constexpr int SCAN_ALT_F1 = 0x68;    // Alt-F1..Alt-F10 are 0x68..0x71
constexpr int SCAN_ALT_1 = 0x78;     // Alt-1..Alt-9, Alt-0 are 0x78..0x81

// The scan code of the key carrying a letter, as Alt+letter delivers it
// (Alt-Q 0x10, Alt-A 0x1E, Alt-Z 0x2C, ...); 0 for anything but A..Z / a..z.
// The letters in the order of the PC keyboard's rows.
constexpr int letter_scan_code(char letter) {
    constexpr int scan[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    };
    if (letter >= 'a' && letter <= 'z') return scan[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return scan[letter - 'A'];
    return 0;
}

constexpr Key ascii_key(int code) { return Key{code, false}; }
constexpr Key extended_key(int scan) { return Key{scan, true}; }

}  // namespace kadenzo::platform
