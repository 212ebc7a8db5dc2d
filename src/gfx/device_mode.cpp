// What each graphics device code selects.
#include "gfx/device_mode.h"

namespace kadenzo::gfx {

namespace {
constexpr DeviceMode MODE_720_COLOUR{720, 348, 16};
constexpr DeviceMode MODE_720_MONO{720, 348, 2};
constexpr DeviceMode MODE_EGA{640, 350, 16};
constexpr DeviceMode MODE_VGA{640, 480, 16};
constexpr DeviceMode MODE_CGA{640, 200, 2};
}  // namespace

// Codes outside the listed cases, negative ones included, fall to the default and select the 640 x
// 480 colour mode.
DeviceMode mode_for_device_code(int code) {
    switch (code) {
    case DEVICE_CODE_DETECTED: return MODE_720_COLOUR;
    case 0x08: return MODE_720_MONO;
    case 0x200: case 0x210: case 0x220:
    case 0x230: case 0x231: case 0x232: case 0x233: return MODE_EGA;
    case 0x400: case 0x401: return MODE_VGA;
    case 0x04: case 0x06: return MODE_CGA;
    default: return MODE_VGA;
    }
}

char font_letter(const DeviceMode& mode) {
    const int largest_x = mode.width - 1;
    const int largest_y = mode.height - 1;
    char letter = 'a';
    // Traced through the modes above: 640 x 480 gives largest y 479, so 'd'; 640 x 350 gives 349,
    // so 'c'; 640 x 200 gives 199, so 'b'; both 720-wide modes keep 'a'.
    if (largest_x < 650) {
        if (largest_y < 520) letter = 'd';
        if (largest_y < 420) letter = 'c';
        if (largest_y < 220) letter = 'b';
    }
    return letter;
}

}  // namespace kadenzo::gfx
