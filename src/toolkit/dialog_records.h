// The toolkit's two records of clickable rectangles: `dbox`, the one modal
// dialog with its push buttons, and `sbox`, the clickable areas of the page
// that is shown. The operations on them are in dbox.h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/rect.h"

namespace kadenzo::ui {

inline constexpr int kLabelSize = 16;  // 15 characters and the terminating zero
using Label = std::array<char, kLabelSize>;

struct Dbox {
    gfx::Rect box;               // outer rectangle of the dialog
    std::vector<uint8_t> saved;  // the screen under the box; empty when no copy was taken
    int16_t count = 0;           // buttons
    int16_t hit = -1;            // button under the pointer at the last hit test, -1 none
    std::vector<Label> labels;   // one per button
    std::vector<gfx::Rect> br;   // button rectangles, index = button number
};

struct Sbox {
    int16_t count = 0;          // areas; 0 when none are allocated
    int16_t hit = -1;           // area under the pointer at the last hit test, -1 none
    std::vector<gfx::Rect> br;  // the areas
};

}  // namespace kadenzo::ui
