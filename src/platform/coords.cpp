// Coordinate mappings of the platform layer.
#include "platform/coords.h"

#include <algorithm>

namespace kadenzo::platform {

Point logical_to_device(int x, int y, int width, int height) {
    return {x * width / LOGICAL_WIDTH, height - 1 - y * height / LOGICAL_HEIGHT};
}

Box letterbox(int win_w, int win_h) {
    if (win_w <= 0 || win_h <= 0) return {0, 0, 0, 0};
    int w = win_w;
    int h = win_w * 3 / 4;
    if (h > win_h) {
        h = win_h;
        w = win_h * 4 / 3;
    }
    return {(win_w - w) / 2, (win_h - h) / 2, w, h};
}

Point window_to_device(int wx, int wy, const Box& picture, int width, int height) {
    if (picture.w <= 0 || picture.h <= 0) return {0, 0};
    // Floor division, so a position left of or above the picture clamps to 0.
    auto scale = [](long pos, long size, long device) {
        long scaled = pos * device;
        long q = scaled / size;
        if (scaled < 0 && q * size != scaled) --q;
        return std::clamp(q, 0L, device - 1);
    };
    return {static_cast<int>(scale(wx - picture.x, picture.w, width)),
            static_cast<int>(scale(wy - picture.y, picture.h, height))};
}

Point device_to_window(int dx, int dy, const Box& picture, int width, int height) {
    if (width <= 0 || height <= 0) return {picture.x, picture.y};
    // The middle of the window pixels that window_to_device maps to this device pixel.
    auto centre = [](long d, long size, long device) {
        const long first = (d * size + device - 1) / device;
        const long last = ((d + 1) * size + device - 1) / device - 1;
        return static_cast<int>(last >= first ? (first + last) / 2 : first);
    };
    return {picture.x + centre(dx, picture.w, width), picture.y + centre(dy, picture.h, height)};
}

}  // namespace kadenzo::platform
