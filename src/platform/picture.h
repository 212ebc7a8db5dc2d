// The picture as the user sees it: the framebuffer's palette indices turned
// into colours, with the mouse pointer laid over them. The window shows it,
// screenshots write it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/pointer.h"

namespace kadenzo::platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row 0 at the top

    gfx::Rgb at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void set(int x, int y, gfx::Rgb c) {
        uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

// A copy of what a framebuffer held when it was presented: its palette
// indices and the colours they show as. Presenters keep one so they never
// depend on the program's framebuffer outliving a call.
struct FrameCopy {
    const void* source = nullptr;  // the framebuffer copied, to notice a different one
    uint64_t generation = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::array<gfx::Rgb, 256> colours{};

    bool empty() const { return width == 0; }
    // True when fb differs from the copy (another framebuffer, size or generation).
    bool differs(const gfx::Framebuffer& fb) const;
    void take(const gfx::Framebuffer& fb);
};

// True when the two pointers look different on screen.
bool pointer_differs(const gfx::Pointer& a, const gfx::Pointer& b);

// Fills `out` (reusing its storage) with the copy's colours and, when the
// pointer is visible, the pointer over them.
void compose_picture(const FrameCopy& frame, const gfx::Pointer& pointer, Picture& out);

// Fills `out` (reusing its storage) with the framebuffer's colours and, when
// the pointer is visible, the pointer over them.
void compose_picture(const gfx::Framebuffer& fb, const gfx::Pointer& pointer, Picture& out);

// Draws the pointer with its hot spot at (pointer.x, pointer.y), clipped to
// the picture. A plain arrow for every shape: it stands in for the graphics
// kit's own pointer drawing and is replaced by it once the kit offers one.
void draw_pointer(Picture& picture, const gfx::Pointer& pointer);

}  // namespace kadenzo::platform
