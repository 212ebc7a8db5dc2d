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
    bool operator==(const MouseState&) const = default;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Takes the next key from the keyboard buffer; false when none is waiting.
    virtual bool poll_key(Key& key) = 0;
    // The pointer and buttons now. A button pressed and released between two
    // reads is still reported as held once, so a quick click is never lost.
    virtual MouseState mouse() = 0;
    // Moves the pointer (device pixels).
    virtual void warp_mouse(int x, int y) = 0;
    // True once the user asked to close the window (or a script ended).
    virtual bool quit_requested() = 0;
    // The program decided not to quit after all (the user cancelled). A
    // headless run whose script has ended keeps its request: nobody is left
    // to answer a question.
    virtual void clear_quit_request() = 0;

    // Sleeps until input arrives, wake() is called, or timeout_ms passes.
    // A wake() made while nobody waits ends the next wait at once.
    virtual void wait(int timeout_ms) = 0;
    // Ends a wait() early; safe to call from any thread.
    virtual void wake() = 0;

    // Shows the framebuffer with the pointer drawn over it; presents only when
    // the picture changed. The platform keeps its own copy of what it shows.
    virtual void present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) = 0;
};

}  // namespace kadenzo::platform
