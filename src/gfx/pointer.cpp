// Laying the pointer over a copy of the picture for presenting.
#include "gfx/pointer.h"

#include <array>
#include <cstddef>

#include "gfx/framebuffer.h"

namespace kadenzo::gfx {

namespace {
// 'X' outline, '.' fill, ' ' leaves the picture; the tip is the top-left.
constexpr std::array<const char*, 17> ARROW = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.XX..X",
    "XX  X..X",
    "X   X..X",
    "     X..X",
    "     XXX",
};

// Calls put(offset, index) for each pixel of the arrow on the device.
template <typename Put>
void lay_arrow(const Framebuffer& fb, const Pointer& pointer, Put put) {
    // When the pointer is hidden (hide_count above zero) nothing is laid, so each compose
    // function's output stays a plain copy of the picture, because each one fills its output
    // before calling this.
    if (!pointer.visible()) return;
    // Fill pixels take the framebuffer's highest colour index and outline pixels take index 0.
    const auto white = static_cast<uint8_t>(fb.max_colour());
    lay_pointer(pointer, fb.width(), fb.height(), [&](int x, int y, bool outline) {
        // Offsets are row-major: on a device 640 pixels wide, pixel (3, 2) lands at 2 * 640 + 3 =
        // 1283.
        put(static_cast<std::size_t>(y) * fb.width() + x, outline ? uint8_t{0} : white);
    });
}
}  // namespace

// Row j of the arrow goes to device row pointer.y + j and character i to column pointer.x + i,
// each pixel clipped on its own, so a pointer partly off the device lays only its visible part;
// the shape field is not read here.
void lay_pointer(const Pointer& pointer, int width, int height,
                 const std::function<void(int x, int y, bool outline)>& put) {
    for (std::size_t j = 0; j < ARROW.size(); ++j) {
        const int y = pointer.y + static_cast<int>(j);
        if (y < 0 || y >= height) continue;
        // Each row stops at its own terminator, so rows of different lengths need no padding.
        for (int i = 0; ARROW[j][i] != '\0'; ++i) {
            const int x = pointer.x + i;
            if (x < 0 || x >= width || ARROW[j][i] == ' ') continue;
            put(x, y, ARROW[j][i] == 'X');
        }
    }
}

void compose_pointer(const Framebuffer& fb, const Pointer& pointer, std::vector<uint8_t>& out_indices) {
    // The whole picture is copied first and the arrow's pixels are then overwritten in the copy.
    out_indices = fb.pixels();
    lay_arrow(fb, pointer, [&](std::size_t at, uint8_t c) { out_indices[at] = c; });
}

void compose_pointer_rgb(const Framebuffer& fb, const Pointer& pointer, std::vector<uint8_t>& out_rgb) {
    const std::vector<uint8_t>& px = fb.pixels();
    out_rgb.resize(px.size() * 3);
    const auto put = [&](std::size_t at, uint8_t index) {
        const Rgb c = fb.rgb(index);
        out_rgb[3 * at] = c.r;
        out_rgb[3 * at + 1] = c.g;
        out_rgb[3 * at + 2] = c.b;
    };
    // Every pixel is converted before the arrow is laid, so the arrow's indices replace converted
    // colours through the same put.
    for (std::size_t i = 0; i < px.size(); ++i) put(i, px[i]);
    lay_arrow(fb, pointer, put);
}

void compose_pointer_argb(const Framebuffer& fb, const Pointer& pointer, std::vector<uint32_t>& out_argb) {
    // The 256-entry table is built once per call, so each pixel costs one lookup instead of a
    // palette call, and alpha is always 0xFF.
    std::array<uint32_t, 256> lut{};
    for (int i = 0; i < 256; ++i) {
        const Rgb c = fb.rgb(static_cast<uint8_t>(i));
        lut[i] = 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    const std::vector<uint8_t>& px = fb.pixels();
    out_argb.resize(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) out_argb[i] = lut[px[i]];
    lay_arrow(fb, pointer, [&](std::size_t at, uint8_t c) { out_argb[at] = lut[c]; });
}

}  // namespace kadenzo::gfx
