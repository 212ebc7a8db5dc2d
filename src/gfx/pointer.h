// The software mouse pointer. It is never drawn into the framebuffer: the
// presenter (window or screenshot) lays it over a copy of the picture, so
// drawing never has to save and restore what lies under it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kadenzo::gfx {

class Framebuffer;

struct Pointer {
    int x = 0;          // hot spot, device pixels
    int y = 0;
    int hide_count = 1; // shown while 0; hide() adds one, show() takes one away
    int shape = 0;      // 0 = arrow; the kit has no other shape, others show the arrow

    bool visible() const { return hide_count <= 0; }
    void hide() { ++hide_count; }
    void show() { --hide_count; }
};

// Calls put(x, y, outline) for each pixel of the arrow that lies on a device
// of width x height: outline pixels are black, the others white.
void lay_pointer(const Pointer& pointer, int width, int height,
                 const std::function<void(int x, int y, bool outline)>& put);

// The picture as palette indices with the pointer laid over it when it is
// shown: a white arrow with a black outline, its tip at the hot spot.
void compose_pointer(const Framebuffer& fb, const Pointer& pointer, std::vector<uint8_t>& out_indices);
// The same as RGB, 3 bytes a pixel, rows from the top.
void compose_pointer_rgb(const Framebuffer& fb, const Pointer& pointer, std::vector<uint8_t>& out_rgb);
// The same as 32-bit 0xAARRGGBB words (alpha 0xFF), rows from the top.
void compose_pointer_argb(const Framebuffer& fb, const Pointer& pointer, std::vector<uint32_t>& out_argb);

}  // namespace kadenzo::gfx
