// Coordinate mappings of the platform layer: logical screen to device pixels
// (scripts), and the window's 4:3 picture to device pixels and back (mouse).
#pragma once

#include "gfx/rect.h"

namespace kadenzo::platform {

// The logical screen every drawing call and script uses: y grows upward and
// (0, 0) is the bottom-left pixel.
using gfx::LOGICAL_HEIGHT;
using gfx::LOGICAL_WIDTH;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Box&) const = default;
};

// Logical (x, y) to device pixels on a width x height device (row 0 at the
// top): x * width / 720 and height - 1 - y * height / 348, so on the 720 x 348
// device y becomes 347 - y: the graphics kit's own mapping of a logical point.
Point logical_to_device(int x, int y, int width, int height);

// Where the picture sits in a window of win_w x win_h: the largest 4:3 box,
// centred, the rest left black.
Box letterbox(int win_w, int win_h);

// A window position to the device pixel under it, clamped to the device, so
// positions in the black bars give the nearest edge pixel.
Point window_to_device(int wx, int wy, const Box& picture, int width, int height);

// The window position of the centre of a device pixel.
Point device_to_window(int dx, int dy, const Box& picture, int width, int height);

}  // namespace kadenzo::platform
