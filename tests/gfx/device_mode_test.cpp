// Which mode each graphics device code selects, and which font letter suits
// each device size.
#include <gtest/gtest.h>

#include "gfx/device_mode.h"

namespace kadenzo::gfx {
namespace {

TEST(DeviceMode, CodesSelectTheirModes) {
    struct Case {
        int code;
        DeviceMode mode;
    };
    const Case cases[] = {
        {0x2000, {720, 348, 16}}, {0x08, {720, 348, 2}},
        {0x200, {640, 350, 16}},  {0x210, {640, 350, 16}}, {0x220, {640, 350, 16}},
        {0x230, {640, 350, 16}},  {0x231, {640, 350, 16}}, {0x232, {640, 350, 16}},
        {0x233, {640, 350, 16}},  {0x400, {640, 480, 16}}, {0x401, {640, 480, 16}},
        {0x04, {640, 200, 2}},    {0x06, {640, 200, 2}},
        // Any other code, including the ones that name adapters we do not model.
        {0x02, {640, 480, 16}},   {0x80, {640, 480, 16}},  {0x4000, {640, 480, 16}},
        {0, {640, 480, 16}},      {-1, {640, 480, 16}},    {0x234, {640, 480, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(mode_for_device_code(c.code), c.mode) << std::hex << c.code;
}

TEST(DeviceMode, FontLetterFollowsTheLargestCoordinates) {
    struct Case {
        int width, height;
        char letter;
    };
    const Case cases[] = {
        {720, 348, 'a'}, {640, 350, 'c'}, {640, 480, 'd'}, {640, 200, 'b'},
        // Largest x 649 is below 650, 650 is not.
        {650, 348, 'c'}, {651, 348, 'a'},
        // Largest y on each side of 520, 420 and 220: the last test that applies wins.
        {640, 520, 'd'}, {640, 521, 'a'}, {640, 420, 'c'}, {640, 421, 'd'},
        {640, 220, 'b'}, {640, 221, 'c'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font_letter(DeviceMode{c.width, c.height, 16}), c.letter) << c.width << " x " << c.height;
}

}  // namespace
}  // namespace kadenzo::gfx
