// Composing the picture: palette lookup per pixel, then the pointer.
#include "platform/picture.h"

#include <algorithm>

namespace kadenzo::platform {

namespace {

// Shared by both compose_picture overloads: row_of yields one row of palette indices, from a
// FrameCopy or straight from a framebuffer. resize keeps out's storage when the size is unchanged,
// and every byte is a valid index into the 256 colours.
template <typename RowOf>
void fill_colours(int width, int height, RowOf row_of, const std::array<gfx::Rgb, 256>& colours, Picture& out) {
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    uint8_t* dst = out.rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = row_of(y);
        for (int x = 0; x < width; ++x) {
            const gfx::Rgb c = colours[src[x]];
            *dst++ = c.r;
            *dst++ = c.g;
            *dst++ = c.b;
        }
    }
}

// Takes all 256 colours at once, so the picture uses the palette as it was at this moment.
void palette_of(const gfx::Framebuffer& fb, std::array<gfx::Rgb, 256>& colours) {
    for (int i = 0; i < 256; ++i) colours[i] = fb.rgb(static_cast<uint8_t>(i));
}

}  // namespace

// Compares identity, generation and size only, not the pixels; content changes are seen through
// the framebuffer's generation.
bool FrameCopy::differs(const gfx::Framebuffer& fb) const {
    return source != &fb || generation != fb.generation() || width != fb.width() || height != fb.height();
}

void FrameCopy::take(const gfx::Framebuffer& fb) {
    source = &fb;
    generation = fb.generation();
    width = fb.width();
    height = fb.height();
    // Rows are stored packed, width indices each, with row y starting at y * width.
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) std::copy_n(fb.row(y), width, pixels.data() + static_cast<std::size_t>(y) * width);
    palette_of(fb, colours);
}

// Two hidden pointers count as equal whatever their position or shape.
bool pointer_differs(const gfx::Pointer& a, const gfx::Pointer& b) {
    if (a.visible() != b.visible()) return true;
    if (!a.visible()) return false;
    return a.x != b.x || a.y != b.y || a.shape != b.shape;
}

void compose_picture(const FrameCopy& frame, const gfx::Pointer& pointer, Picture& out) {
    const auto row_of = [&](int y) { return frame.pixels.data() + static_cast<std::size_t>(y) * frame.width; };
    fill_colours(frame.width, frame.height, row_of, frame.colours, out);
    if (pointer.visible()) draw_pointer(out, pointer);
}

// Works from the live framebuffer with a fresh palette snapshot, with no FrameCopy needed.
void compose_picture(const gfx::Framebuffer& fb, const gfx::Pointer& pointer, Picture& out) {
    std::array<gfx::Rgb, 256> colours;
    palette_of(fb, colours);
    fill_colours(fb.width(), fb.height(), [&](int y) { return fb.row(y); }, colours, out);
    if (pointer.visible()) draw_pointer(out, pointer);
}

}  // namespace kadenzo::platform
