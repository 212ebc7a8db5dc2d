// The thin interface between the program and its window system: keys and mouse
// as the old BIOS and mouse driver delivered them, a wait that sleeps until
// something happens, and presenting the device framebuffer.
#pragma once

#include <cstdint>
#include <string>

namespace kadenzo::gfx {
class Framebuffer;
struct Pointer;
}

namespace kadenzo::platform {

// Mouse button bits as the mouse driver reported them.
constexpr int BUTTON_LEFT = 4;
constexpr int BUTTON_MIDDLE = 2;
constexpr int BUTTON_RIGHT = 1;

// One key as the BIOS keyboard service delivered it: an ASCII code, or, when
// `extended` is set, the PC scan code of a function, cursor, editing or Alt key.
struct Key {
    int code = 0;
    bool extended = false;
    bool operator==(const Key&) const = default;
};

// Pointer position in device pixels (row 0 at the top) and the buttons held.
struct MouseState {
    int x = 0;
    int y = 0;
    int buttons = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Takes the next key from the keyboard buffer; false when none is waiting.
    virtual bool poll_key(Key& key) = 0;
    // The pointer and buttons now.
    virtual MouseState mouse() = 0;
    // Moves the pointer (device pixels).
    virtual void warp_mouse(int x, int y) = 0;
    // True once the user asked to close the window (or a script ended).
    virtual bool quit_requested() = 0;

    // Sleeps until input arrives, wake() is called, or timeout_ms passes.
    virtual void wait(int timeout_ms) = 0;
    // Ends a wait() early; safe to call from any thread.
    virtual void wake() = 0;

    // Shows the framebuffer with the pointer drawn over it; presents only when
    // the picture changed.
    virtual void present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) = 0;
};

}  // namespace kadenzo::platform
