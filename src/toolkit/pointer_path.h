// The straight path of the pointer between two reads of the mouse, point by
// point, for drags that act on every cell the pointer passed over however
// fast it moved.
#pragma once

#include <cstdlib>

#include "toolkit/input.h"

namespace kadenzo::ui {

// Calls visit(DevicePoint) for every device point from `from` to `to`, both
// included, in order (a line drawn one pixel at a time).
template <class F>
void walk_path(DevicePoint from, DevicePoint to, F visit) {
    const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    for (DevicePoint p = from;;) {
        visit(p);
        if (p == to) return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

}  // namespace kadenzo::ui
