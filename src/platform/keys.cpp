// Scan codes of the letter keys, in the order of the PC keyboard rows.
#include "platform/keys.h"

namespace kadenzo::platform {

int letter_scan_code(char letter) {
    static constexpr int scan[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    };
    if (letter >= 'a' && letter <= 'z') return scan[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return scan[letter - 'A'];
    return 0;
}

}  // namespace kadenzo::platform
