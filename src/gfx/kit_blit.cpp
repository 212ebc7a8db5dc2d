// Moving pixels: scrolling a rectangle, and saving a rectangle of the screen
// into a buffer and putting it back.
#include "gfx/kit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kadenzo::gfx {

namespace {
// Two 16-bit sizes and two 32-bit offsets: 2 + 2 + 4 + 4.
constexpr std::size_t SAVE_HEADER = 12;

int bits_per_pixel(const Framebuffer& fb) { return fb.mode().colours == 2 ? 1 : 4; }

// Bytes per packed row: 5 pixels at 4 bits take (20 + 7) / 8 = 3.
std::size_t stride(int width, int bits) { return (static_cast<std::size_t>(width) * bits + 7) / 8; }

void put16(uint8_t* at, int v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void put32(uint8_t* at, long v) {
    put16(at, static_cast<int>(v & 0xFFFF));
    put16(at + 2, static_cast<int>((v >> 16) & 0xFFFF));
}

int get16(const uint8_t* at) { return at[0] | (at[1] << 8); }

long get32(const uint8_t* at) { return get16(at) | (static_cast<long>(get16(at + 2)) << 16); }

// A logical distance as device pixels, rounded, keeping its sign.
int scale_distance(int d, int device_size, int logical_size) {
    // Halves round away from zero: -10 on a 480-high device is (4800 + 174) / 348 = 14, returned
    // as -14.
    const long long v = (std::llabs(d) * device_size + logical_size / 2) / logical_size;
    return static_cast<int>(d < 0 ? -v : v);
}
}  // namespace

void Kit::scroll_rect(const Rect& r, int dx, int dy) {
    // Negated because logical dy counts upward and device rows count downward.
    scroll_device(to_device(r), scale_distance(dx, fb_.width(), LOGICAL_WIDTH),
                  -scale_distance(dy, fb_.height(), LOGICAL_HEIGHT));
}

void Kit::scroll_device(const DeviceRect& r, int dx, int dy) {
    fb_.touch();
    constexpr int FAR = 1 << 20;  // beyond any device; keeps std::abs defined
    dx = std::clamp(dx, -FAR, FAR);
    dy = std::clamp(dy, -FAR, FAR);
    // The clip already lies on the device, so every row of a exists.
    const DeviceRect a = intersect(r, clip_);
    if (a.empty()) return;
    const uint8_t back = colour_index(back_word_);
    // A move as large as the area leaves nothing of it in place; it all becomes background.
    if (std::abs(dx) >= a.width() || std::abs(dy) >= a.height()) {
        solid_rect(fb_, a, a, back);
        return;
    }
    // x_from is the first destination column and the source starts dx to its left: with a.x1 = 10,
    // width 20 and dx = 3, 17 pixels move from column 10 to 13.
    const int x_from = a.x1 + std::max(dx, 0);
    const auto count = static_cast<std::size_t>(a.width() - std::abs(dx));
    // Walk the rows against the direction of movement, so no source row is
    // overwritten before it has been copied.
    const int first = dy > 0 ? a.y2 : a.y1;
    // last is the final destination row whose source lies in a: with y1 = 0, y2 = 9 and dy = 2,
    // rows 9 down to 2 take rows 7 down to 0.
    const int last = dy > 0 ? a.y1 + dy : a.y2 + dy;
    const int step = dy > 0 ? -1 : 1;
    for (int y = first;; y += step) {
        // memmove, because with dy = 0 source and destination overlap within a row.
        std::memmove(fb_.row(y) + x_from, fb_.row(y - dy) + x_from - dx, count);
        if (y == last) break;
    }
    if (dy > 0) solid_rect(fb_, a, DeviceRect{a.x1, a.y1, a.x2, a.y1 + dy - 1}, back);
    if (dy < 0) solid_rect(fb_, a, DeviceRect{a.x1, a.y2 + dy + 1, a.x2, a.y2}, back);
    if (dx > 0) solid_rect(fb_, a, DeviceRect{a.x1, a.y1, a.x1 + dx - 1, a.y2}, back);
    if (dx < 0) solid_rect(fb_, a, DeviceRect{a.x2 + dx + 1, a.y1, a.x2, a.y2}, back);
}

std::size_t Kit::save_size_device(const DeviceRect& r) const {
    const DeviceRect on = intersect(r, device_screen());
    // A rectangle wholly off the device still needs the header.
    if (on.empty()) return SAVE_HEADER;
    return SAVE_HEADER + stride(on.width(), bits_per_pixel(fb_)) * on.height();
}

bool Kit::save_device(const DeviceRect& r, std::span<uint8_t> out) const {
    const std::size_t size = save_size_device(r);
    if (out.size() < size) return false;
    // Zeroed first because pixels are ORed into their bytes below.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size), uint8_t{0});
    const DeviceRect on = intersect(r, device_screen());
    if (on.empty()) return true;  // an all-zero header: nothing to put back
    put16(&out[0], on.width());
    put16(&out[2], on.height());
    // Both offsets are at least 0, since on lies within r.
    put32(&out[4], static_cast<long>(on.x1) - r.x1);
    put32(&out[8], static_cast<long>(on.y1) - r.y1);
    const int bits = bits_per_pixel(fb_);
    const std::size_t row_bytes = stride(on.width(), bits);
    for (int j = 0; j < on.height(); ++j) {
        const uint8_t* src = fb_.row(on.y1 + j) + on.x1;
        uint8_t* dst = &out[SAVE_HEADER + row_bytes * j];
        for (int i = 0; i < on.width(); ++i) {
            const int bit = i * bits;
            // Leftmost pixel in the high bits: at 4 bits pixel 0 shifts by 4 and pixel 1 by 0 in
            // the same byte; at 1 bit pixel 0 shifts by 7.
            dst[bit >> 3] |= static_cast<uint8_t>(src[i] << (8 - bits - (bit & 7)));
        }
    }
    return true;
}

bool Kit::restore_rect(const Rect& at, std::span<const uint8_t> saved) {
    const DeviceRect d = to_device(at);
    // d.x1, d.y1 is the device top-left corner of the logical rectangle.
    return restore_device(d.x1, d.y1, saved);
}

bool Kit::restore_device(int x, int y, std::span<const uint8_t> saved) {
    // The generation is bumped even when the buffer is rejected.
    fb_.touch();
    if (saved.size() < SAVE_HEADER) return false;
    const int w = get16(&saved[0]);
    const int h = get16(&saved[2]);
    const int bits = bits_per_pixel(fb_);
    const std::size_t row_bytes = stride(w, bits);
    if (saved.size() < SAVE_HEADER + row_bytes * h) return false;
    // Offsets beyond the device put nothing on it.
    const long far = 1L << 24;
    // Clamping keeps left + w - 1 and top + h - 1 from overflowing int.
    const int left = static_cast<int>(std::clamp(x + get32(&saved[4]), -far, far));
    const int top = static_cast<int>(std::clamp(y + get32(&saved[8]), -far, far));
    // Only pixels inside the clip, which lies on the device, are written.
    const DeviceRect c = intersect(DeviceRect{left, top, left + w - 1, top + h - 1}, clip_);
    const uint8_t value_mask = static_cast<uint8_t>((1 << bits) - 1);
    const uint8_t colour_mask = static_cast<uint8_t>(fb_.max_colour());
    for (int yy = c.y1; yy <= c.y2; ++yy) {
        // Source rows and bits count from the copy's top-left corner.
        const uint8_t* src = &saved[SAVE_HEADER + row_bytes * (yy - top)];
        uint8_t* dst = fb_.row(yy);
        for (int xx = c.x1; xx <= c.x2; ++xx) {
            const int bit = (xx - left) * bits;
            const uint8_t v = (src[bit >> 3] >> (8 - bits - (bit & 7))) & value_mask;
            dst[xx] = v & colour_mask;
        }
    }
    return true;
}

}  // namespace kadenzo::gfx
