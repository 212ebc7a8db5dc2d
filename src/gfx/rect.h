// Rectangles. `Rect` is in the logical 720 x 348 screen (y grows upward);
// `DeviceRect` is in device pixels (row 0 at the top). Both are inclusive:
// both corners belong to the rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kadenzo::gfx {

// The logical screen every page draws in.
constexpr int LOGICAL_WIDTH = 720;
constexpr int LOGICAL_HEIGHT = 348;

struct Rect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    Rect() = default;
    Rect(int ax1, int ay1, int ax2, int ay2) { set(ax1, ay1, ax2, ay2); }

    // Stores the corners so that x1 <= x2 and y1 <= y2.
    void set(int ax1, int ay1, int ax2, int ay2) {
        x1 = static_cast<int16_t>(std::min(ax1, ax2));
        x2 = static_cast<int16_t>(std::max(ax1, ax2));
        y1 = static_cast<int16_t>(std::min(ay1, ay2));
        y2 = static_cast<int16_t>(std::max(ay1, ay2));
    }
    // Shrunk by n pixels on every side; empty (x1 > x2 or y1 > y2) when the
    // rectangle is too small, and then drawing it does nothing.
    Rect shrunk(int n) const {
        Rect r;
        r.x1 = static_cast<int16_t>(x1 + n);
        r.y1 = static_cast<int16_t>(y1 + n);
        r.x2 = static_cast<int16_t>(x2 - n);
        r.y2 = static_cast<int16_t>(y2 - n);
        return r;
    }
    // The rectangle shrunk by one pixel on every side.
    Rect inside() const { return shrunk(1); }
    bool contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
    bool empty() const { return x1 > x2 || y1 > y2; }
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }

    bool operator==(const Rect&) const = default;
};

// True when the two rectangles share a pixel.
inline bool overlaps(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The full logical screen (0, 0)-(719, 347).
inline Rect full_screen() { return Rect(0, 0, LOGICAL_WIDTH - 1, LOGICAL_HEIGHT - 1); }

struct DeviceRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // empty by default

    bool empty() const { return x1 > x2 || y1 > y2; }
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    bool contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }

    bool operator==(const DeviceRect&) const = default;
};

// The part two device rectangles share (empty when none).
inline DeviceRect intersect(const DeviceRect& a, const DeviceRect& b) {
    return DeviceRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1),
                      std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

}  // namespace kadenzo::gfx
