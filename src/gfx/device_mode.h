// Device modes: what each graphics device code of the command line selects,
// and the letter of the font files that suit a device's screen size.
#pragma once

namespace kadenzo::gfx {

// The device a graphics device code selects.
struct DeviceMode {
    int width;    // pixels
    int height;   // pixels
    int colours;  // 16 or 2

    bool operator==(const DeviceMode&) const = default;
};

// The code that detection yields: the adapter query answers with it.
constexpr int DEVICE_CODE_DETECTED = 0x2000;

// The mode a graphics device code selects; codes we do not know get the
// 640 x 480 colour mode.
DeviceMode mode_for_device_code(int code);

// The letter of "kdz001%c.fnt" and "qav001%c.fnt" for a device: 'a', or for a
// device whose largest x is below 650 'd' (largest y below 520), 'c' (below
// 420) or 'b' (below 220), the last test that applies winning.
char font_letter(const DeviceMode& mode);

}  // namespace kadenzo::gfx
