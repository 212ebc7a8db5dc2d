// Device-pixel drawing beneath the kit: pattern spans through a transfer mode,
// single pixels, inversion and solid fills, all clipped to a device rectangle.
// The kit maps logical coordinates and keeps the state; these only draw.
#pragma once

#include <cstdint>

#include "gfx/framebuffer.h"
#include "gfx/patterns.h"
#include "gfx/rect.h"

namespace kadenzo::gfx {

// How drawn pixels combine with the picture. A fill pattern's set bits stand
// for the pen colour, its clear bits for the background colour.
enum TransferMode : int {
    TRANSFER_REPLACE = 0,     // set bits take the pen colour, clear bits the background colour
    TRANSFER_XOR = 2,         // each pixel is exclusive-or'ed with the pen or background colour
    TRANSFER_MASK_SET = 5,    // set bits take the background colour, clear bits keep the picture
    TRANSFER_MASK_CLEAR = 7,  // clear bits take the background colour, set bits keep the picture
};
// Modes 5 and 7 are the two halves of greying: with the halftone pattern each
// turns half of the pixels into the background colour and leaves the rest as
// drawn, whatever the colours are. With pen 15 on background 0 mode 7 is a
// bitwise AND of the picture with the pattern; with pen 0 on background 15
// mode 5 is a bitwise OR with the complement of the pattern.

bool is_transfer_mode(int mode);

// What a drawing call paints with; `clip` already lies within the device.
struct Paint {
    uint8_t pen = 0;
    uint8_t back = 0;
    const FillPattern* pattern = nullptr;
    int mode = TRANSFER_REPLACE;
    DeviceRect clip;
};

// Row y, columns x1..x2, with the pattern through the transfer mode.
void pattern_span(Framebuffer& fb, const Paint& p, int y, int x1, int x2);
// A rectangle with the pattern through the transfer mode.
void pattern_rect(Framebuffer& fb, const Paint& p, const DeviceRect& r);
// One pixel with the pattern through the transfer mode.
void pattern_pixel(Framebuffer& fb, const Paint& p, int x, int y);
// One pixel of ink (text): the pen colour through the transfer mode.
inline uint8_t ink(const Paint& p, uint8_t dest) {
    switch (p.mode) {
    case TRANSFER_XOR: return dest ^ p.pen;
    case TRANSFER_MASK_SET: return p.back;
    case TRANSFER_MASK_CLEAR: return dest;
    default: return p.pen;
    }
}
// A rectangle in one colour, replacing what was there.
void solid_rect(Framebuffer& fb, const DeviceRect& clip, const DeviceRect& r, uint8_t colour);
// Complements every colour index of a rectangle within the device's range.
void invert_rect(Framebuffer& fb, const DeviceRect& clip, const DeviceRect& r);

}  // namespace kadenzo::gfx
