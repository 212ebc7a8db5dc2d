// The device framebuffer: one byte per pixel holding a palette index, in the
// size of the chosen device mode. Row 0 is the top row of the device; the kit
// maps the logical 720 x 348 screen (y upward) onto it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/device_mode.h"

namespace kadenzo::gfx {

struct Rgb {
    uint8_t r, g, b;
};

class Framebuffer {
public:
    explicit Framebuffer(DeviceMode mode);

    const DeviceMode& mode() const { return mode_; }
    int width() const { return mode_.width; }
    int height() const { return mode_.height; }
    int max_x() const { return mode_.width - 1; }
    int max_y() const { return mode_.height - 1; }
    // Highest colour number: 15 on a colour device, 1 on a two-colour device.
    int max_colour() const { return mode_.colours - 1; }

    uint8_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * mode_.width + x]; }
    void set(int x, int y, uint8_t c) { pixels_[static_cast<std::size_t>(y) * mode_.width + x] = c; }
    uint8_t* row(int y) { return &pixels_[static_cast<std::size_t>(y) * mode_.width]; }
    const uint8_t* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * mode_.width]; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Bumped by every drawing call, so a presenter can tell when something changed.
    uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    // The colour a palette index shows as on this device.
    Rgb rgb(uint8_t index) const;

private:
    DeviceMode mode_;
    std::vector<uint8_t> pixels_;
    uint64_t generation_ = 1;
};

}  // namespace kadenzo::gfx
