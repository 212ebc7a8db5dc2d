// The software mouse pointer. It is never drawn into the framebuffer: the
// presenter (window or screenshot) lays it over the picture, so drawing never
// has to save and restore what lies under it.
#pragma once

namespace kadenzo::gfx {

struct Pointer {
    int x = 0;          // hot spot, device pixels
    int y = 0;
    int hide_count = 1; // shown while 0; hide() adds one, show() takes one away
    int shape = 0;

    bool visible() const { return hide_count <= 0; }
    void hide() { ++hide_count; }
    void show() { --hide_count; }
};

}  // namespace kadenzo::gfx
