// Grid geometry of the pattern page.
#include "dialogs/pattern/pattern_grid.h"

#include <algorithm>

namespace kadenzo::pattern {

PatternGrid grid_geometry(const gfx::Kit& kit, const Pattern& pattern, const gfx::Rect& area) {
    PatternGrid g;
    // A meter of 0 counts as 1, so the modulo in the loop and the division by column_count never
    // meet zero.
    const int dpb = std::max<int>(1, pattern.divisions_per_beat);
    const int beats = std::max<int>(1, pattern.beats_per_measure);
    g.divisions_per_beat = dpb;
    // For example, 4 beats of 4 divisions give 16 columns; the cap of 64 keeps x within its array.
    g.column_count = std::clamp(beats * dpb, 1, kMaxColumns);
    const gfx::DeviceRect d = kit.to_device(area);
    const int left = d.x1;
    const int width = d.x2 - d.x1;
    // Two pixels per beat are set aside first: with a width of 500 and 4 x 4, w = (500 - 8) / 16 =
    // 30.
    const int w = (width - 2 * beats) / g.column_count;
    int extra = 0;
    // extra grows by one after each beat boundary and again before the next one. With dpb 4: x[3]
    // = left + 3w + 1, x[4] = left + 4w + 2, x[5] = left + 5w + 3, so the columns on both sides of
    // boundary 4 are each w + 1 wide.
    for (int i = 0; i <= g.column_count; ++i) {
        g.x[i] = left + i * w + extra;
        if (i % dpb == 0) ++extra;
        if ((i + 1) % dpb == 0) ++extra;
    }
    const int top = d.y1;
    const int bottom = d.y2;
    // The integer division spreads any remainder, so line heights can differ by one row.
    for (int i = 0; i <= kLineCount; ++i) g.y[i] = top + (bottom - top) * i / kLineCount;
    return g;
}

std::optional<int> column_at(const PatternGrid& grid, int device_x) {
    // The check keeps the answer within 0 .. column_count - 1. upper_bound finds the first
    // boundary beyond x, and the column is the one before it: x equal to x[2] gives column 2.
    if (device_x < grid.x[0] || device_x >= grid.x[grid.column_count]) return std::nullopt;
    const auto it = std::upper_bound(grid.x.begin(), grid.x.begin() + grid.column_count + 1, device_x);
    return static_cast<int>(it - grid.x.begin()) - 1;
}

std::optional<GridCell> cell_at(const PatternGrid& grid, int device_x, int device_y) {
    // With y below y[kLineCount], upper_bound stops at index kLineCount or earlier, so the line is
    // at most kLineCount - 1.
    if (device_y < grid.y[0] || device_y >= grid.y[kLineCount]) return std::nullopt;
    const std::optional<int> column = column_at(grid, device_x);
    if (!column) return std::nullopt;
    const auto it = std::upper_bound(grid.y.begin(), grid.y.end(), device_y);
    return GridCell{static_cast<int>(it - grid.y.begin()) - 1, *column};
}

}  // namespace kadenzo::pattern
