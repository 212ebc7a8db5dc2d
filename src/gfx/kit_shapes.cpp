// Rounded rectangles and lines. A rounded rectangle is described row by row
// by the span it covers; its frame is the part of each span whose pixels have
// a neighbour outside the shape.
#include "gfx/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kadenzo::gfx {

namespace {
// The rows of a rectangle with elliptical corners of radii rx, ry.
struct RoundShape {
    DeviceRect r;
    int rx = 0;
    int ry = 0;

    RoundShape(const DeviceRect& rect, int ax, int ay)
        : r(rect), rx(std::clamp(ax, 0, rect.width() / 2)), ry(std::clamp(ay, 0, rect.height() / 2)) {}

    // How far row j (0 = top) starts in from either side.
    int inset(int j) const {
        const int h = r.height();
        if (j < 0 || j >= h) return -1;  // outside: no span
        const int k = std::min(j, h - 1 - j);
        if (rx == 0 || ry == 0 || k >= ry) return 0;
        const double dy = (ry - k - 0.5) / ry;
        const double across = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        return rx - static_cast<int>(std::lround(across));
    }
    bool row_exists(int j) const { return j >= 0 && j < r.height(); }
};

int device_radius(int logical, int device_size, int logical_size) {
    return static_cast<int>((static_cast<long long>(logical) * device_size + logical_size / 2) / logical_size);
}
}  // namespace

void Kit::frame_round_rect(const Rect& r, int rx, int ry) {
    frame_round_device(to_device(r), device_radius(rx, fb_.width(), LOGICAL_WIDTH),
                       device_radius(ry, fb_.height(), LOGICAL_HEIGHT));
}

void Kit::paint_round_rect(const Rect& r, int rx, int ry) {
    paint_round_device(to_device(r), device_radius(rx, fb_.width(), LOGICAL_WIDTH),
                       device_radius(ry, fb_.height(), LOGICAL_HEIGHT));
}

void Kit::paint_round_device(const DeviceRect& r, int rx, int ry) {
    fb_.touch();
    if (r.empty()) return;
    const RoundShape shape(r, rx, ry);
    const Paint p = pen_paint();
    for (int j = 0; j < r.height(); ++j) {
        const int in = shape.inset(j);
        pattern_span(fb_, p, r.y1 + j, r.x1 + in, r.x2 - in);
    }
}

void Kit::frame_round_device(const DeviceRect& r, int rx, int ry) {
    fb_.touch();
    if (r.empty()) return;
    const RoundShape shape(r, rx, ry);
    const Paint p = pen_paint();
    for (int j = 0; j < r.height(); ++j) {
        const int in = shape.inset(j);
        const int left = r.x1 + in;
        const int right = r.x2 - in;
        const int y = r.y1 + j;
        if (!shape.row_exists(j - 1) || !shape.row_exists(j + 1)) {
            pattern_span(fb_, p, y, left, right);
            continue;
        }
        // Interior pixels: inside this row and the rows above and below.
        const int reach = std::max(shape.inset(j - 1), shape.inset(j + 1));
        const int inner_left = std::max(left + 1, r.x1 + reach);
        const int inner_right = std::min(right - 1, r.x2 - reach);
        if (inner_left > inner_right) {
            pattern_span(fb_, p, y, left, right);
            continue;
        }
        pattern_span(fb_, p, y, left, inner_left - 1);
        pattern_span(fb_, p, y, inner_right + 1, right);
    }
}

void Kit::line(int x1, int y1, int x2, int y2) {
    line_device(to_device_x(x1), to_device_y(y1), to_device_x(x2), to_device_y(y2));
}

// Bresenham's line: every pixel once, both ends included.
void Kit::line_device(int x1, int y1, int x2, int y2) {
    fb_.touch();
    // Far beyond any device; keeps the arithmetic below from overflowing.
    constexpr int FAR = 1 << 20;
    x1 = std::clamp(x1, -FAR, FAR);
    y1 = std::clamp(y1, -FAR, FAR);
    x2 = std::clamp(x2, -FAR, FAR);
    y2 = std::clamp(y2, -FAR, FAR);
    const Paint p = pen_paint();
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        pattern_pixel(fb_, p, x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

}  // namespace kadenzo::gfx
