// Helpers of the graphics kit tests: reading pixels by logical position,
// snapshots of the framebuffer, and a small PSF2 font built in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/kit.h"

namespace kadenzo::gfx::test {

// The 720 x 348 colour device: logical and device pixels are the same, with
// device y = 347 - logical y.
inline DeviceMode colour_720() { return DeviceMode{720, 348, 16}; }
inline DeviceMode mono_720() { return DeviceMode{720, 348, 2}; }

// Pixel at a logical position on a 720 x 348 device.
inline int at(const Kit& kit, int x, int y) { return kit.framebuffer().at(x, 347 - y); }

inline std::vector<uint8_t> snapshot(const Kit& kit) { return kit.framebuffer().pixels(); }

// The device pixels that differ from a snapshot, as their bounding box.
inline DeviceRect changed_box(const Kit& kit, const std::vector<uint8_t>& before) {
    const Framebuffer& fb = kit.framebuffer();
    DeviceRect box{fb.width(), fb.height(), -1, -1};
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            if (fb.at(x, y) != before[static_cast<std::size_t>(y) * fb.width() + x]) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return box.x2 < 0 ? DeviceRect{} : box;
}

// Covers the screen with a picture in which neighbouring pixels differ.
inline void draw_busy_picture(Kit& kit) {
    Framebuffer& fb = kit.framebuffer();
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            fb.set(x, y, static_cast<uint8_t>((x * 7 + y * 3 + (x / 5) * (y / 3)) & fb.max_colour()));
}

// The bytes of a PSF2 file: a header, the glyphs, and `extra` bytes after
// them (for example a unicode table).
inline std::vector<uint8_t> psf2_bytes(int width, int height, int count, const std::vector<uint8_t>& glyphs,
                                       uint32_t flags = 0, std::vector<uint8_t> extra = {}) {
    std::vector<uint8_t> b;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(PSF2_MAGIC);
    put32(0);   // version
    put32(32);  // header size
    put32(flags);
    put32(static_cast<uint32_t>(count));
    put32(static_cast<uint32_t>(height * ((width + 7) / 8)));
    put32(static_cast<uint32_t>(height));
    put32(static_cast<uint32_t>(width));
    b.insert(b.end(), glyphs.begin(), glyphs.end());
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

// A 5 x 8 font of 128 glyphs (one byte a row). '#' fills its whole cell,
// '.' is one pixel at the bottom-left corner of the cell, 'H' has its lowest
// ink on row 5 (so the baseline is 2 rows above the bottom), every other
// glyph is empty.
constexpr int TINY_W = 5;
constexpr int TINY_H = 8;
constexpr int TINY_DESCENT = 2;

inline std::vector<uint8_t> tiny_glyphs() {
    std::vector<uint8_t> g(128 * TINY_H, 0);
    for (int row = 0; row < TINY_H; ++row) g['#' * TINY_H + row] = 0xF8;
    g['.' * TINY_H + 7] = 0x80;
    const uint8_t h_rows[] = {0x88, 0x88, 0xF8, 0x88, 0x88, 0x88, 0x00, 0x00};
    for (int row = 0; row < TINY_H; ++row) g['H' * TINY_H + row] = h_rows[row];
    return g;
}

inline std::vector<uint8_t> tiny_font_bytes() { return psf2_bytes(TINY_W, TINY_H, 128, tiny_glyphs()); }

}  // namespace kadenzo::gfx::test
