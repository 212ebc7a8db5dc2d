// The platform with a window (SDL2): the device framebuffer scaled into a 4:3
// picture, keyboard and mouse as the BIOS and the mouse driver gave them.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace kadenzo::platform {

struct WindowOpen {
    std::unique_ptr<Platform> platform;  // null when no window could be opened
    std::string error;                   // then: one line naming what is missing
};

// Opens the window "Kadenzo" for a width x height device. Never throws: when
// there is no display the reason comes back in `error`, with SDL's own words.
// Only one window platform may exist at a time; wake() must not be called
// after it is destroyed.
WindowOpen open_window_platform(int width, int height);

}  // namespace kadenzo::platform
