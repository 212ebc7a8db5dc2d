// Device-pixel drawing beneath the kit. Patterns are anchored to the device
// grid (column x & 7, row y & 7), so neighbouring fills join seamlessly.
#include "gfx/raster.h"

#include <algorithm>
#include <cstring>

namespace kadenzo::gfx {

namespace {
// Replace and XOR pick the pen for a set bit and the background for a clear one; each mask mode
// changes only one kind of bit. Example: XOR with pen 15 on a set bit over index 9 gives 9 ^ 15 =
// 6.
uint8_t combine(const Paint& p, bool set, uint8_t dest) {
    switch (p.mode) {
    case TRANSFER_XOR: return dest ^ (set ? p.pen : p.back);
    case TRANSFER_MASK_SET: return set ? p.back : dest;
    case TRANSFER_MASK_CLEAR: return set ? dest : p.back;
    default: return set ? p.pen : p.back;
    }
}

// Bits count from the most significant end. The unsigned casts keep negative coordinates in range:
// x = -1 reads column 7.
bool pattern_bit(const FillPattern& pat, int x, int y) {
    return (pat[static_cast<unsigned>(y) & 7] >> (7 - (static_cast<unsigned>(x) & 7))) & 1;
}

// Replace mode: the row of the pattern expanded to colours once, then copied.
void replace_span(uint8_t* row, const Paint& p, uint8_t bits, int x1, int x2) {
    // A row that is all set or all clear is one colour, so memset fills it directly.
    if (bits == 0xFF || bits == 0x00) {
        std::memset(row + x1, bits ? p.pen : p.back, static_cast<std::size_t>(x2 - x1 + 1));
        return;
    }
    uint8_t colours[8];
    for (int i = 0; i < 8; ++i) colours[i] = ((bits >> (7 - i)) & 1) ? p.pen : p.back;
    // Indexing by x & 7 anchors the pattern to device columns: x = 13 takes colours[5] wherever
    // the span starts.
    for (int x = x1; x <= x2; ++x) row[x] = colours[x & 7];
}
}  // namespace

bool is_transfer_mode(int mode) {
    return mode == TRANSFER_REPLACE || mode == TRANSFER_XOR || mode == TRANSFER_MASK_SET ||
           mode == TRANSFER_MASK_CLEAR;
}

// The span clips itself, so callers may pass unclipped columns; a row outside the clip draws
// nothing.
void pattern_span(Framebuffer& fb, const Paint& p, int y, int x1, int x2) {
    if (y < p.clip.y1 || y > p.clip.y2) return;
    x1 = std::max(x1, p.clip.x1);
    x2 = std::min(x2, p.clip.x2);
    if (x1 > x2) return;
    uint8_t* row = fb.row(y);
    // p.pattern must point at a pattern, since it is dereferenced without a check.
    const uint8_t bits = (*p.pattern)[y & 7];
    if (p.mode == TRANSFER_REPLACE) {
        replace_span(row, p, bits, x1, x2);
        return;
    }
    for (int x = x1; x <= x2; ++x) row[x] = combine(p, (bits >> (7 - (x & 7))) & 1, row[x]);
}

void pattern_rect(Framebuffer& fb, const Paint& p, const DeviceRect& r) {
    // When r misses the clip, the intersection is empty and the loop runs no rows.
    const DeviceRect c = intersect(r, p.clip);
    for (int y = c.y1; y <= c.y2; ++y) pattern_span(fb, p, y, c.x1, c.x2);
}

void pattern_pixel(Framebuffer& fb, const Paint& p, int x, int y) {
    if (!p.clip.contains(x, y)) return;
    uint8_t& px = fb.row(y)[x];
    px = combine(p, pattern_bit(*p.pattern, x, y), px);
}

void solid_rect(Framebuffer& fb, const DeviceRect& clip, const DeviceRect& r, uint8_t colour) {
    const DeviceRect c = intersect(r, clip);
    // This check is needed because an empty intersection would give memset a non-positive width
    // turned into a huge size.
    if (c.empty()) return;
    for (int y = c.y1; y <= c.y2; ++y)
        std::memset(fb.row(y) + c.x1, colour, static_cast<std::size_t>(c.width()));
}

void invert_rect(Framebuffer& fb, const DeviceRect& clip, const DeviceRect& r) {
    const DeviceRect c = intersect(r, clip);
    // XOR with the highest index complements each colour: with 15, index 3 becomes 12.
    const auto mask = static_cast<uint8_t>(fb.max_colour());
    for (int y = c.y1; y <= c.y2; ++y) {
        uint8_t* row = fb.row(y);
        for (int x = c.x1; x <= c.x2; ++x) row[x] ^= mask;
    }
}

}  // namespace kadenzo::gfx

