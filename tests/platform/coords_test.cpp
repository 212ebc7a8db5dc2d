// Logical to device pixels, and the window's 4:3 picture to device pixels.
#include <gtest/gtest.h>

#include "platform/coords.h"

namespace kadenzo::platform {
namespace {

// The expected points match scaling by whole-number division and then flipping y. For 640 x 480,
// logical (360, 174) gives 360*640/720 = 320 and 174*480/348 = 240, and 479 - 240 = 239.
TEST(Coords, LogicalToDevice) {
    const struct {
        int x, y, width, height;
        Point device;
    } cases[] = {
        {0, 0, 720, 348, {0, 347}},     {719, 347, 720, 348, {719, 0}}, {359, 173, 720, 348, {359, 174}},
        {0, 0, 640, 480, {0, 479}},     {719, 347, 640, 480, {639, 1}}, {360, 174, 640, 480, {320, 239}},
        {719, 0, 640, 200, {639, 199}}, {0, 347, 640, 200, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(logical_to_device(c.x, c.y, c.width, c.height), c.device) << c.x << "," << c.y;
}

// Each box is the largest 4:3 area that fits, centred in the window. In 1000 x 600 the height
// limits it to 800 x 600, and the spare 200 columns split 100 per side. A window with zero width
// gives an empty box.
TEST(Coords, LetterboxIsCentredFourToThree) {
    EXPECT_EQ(letterbox(800, 600), (Box{0, 0, 800, 600}));
    EXPECT_EQ(letterbox(1000, 600), (Box{100, 0, 800, 600}));   // bars left and right
    EXPECT_EQ(letterbox(800, 1000), (Box{0, 200, 800, 600}));   // bars above and below
    EXPECT_EQ(letterbox(0, 600), (Box{0, 0, 0, 0}));
}

// Window y is not flipped here: window (100, 0) is device (0, 0), and the picture's last pixel
// (899, 599) lands on device (719, 347). Points in the bars or off the window are pulled to the
// nearest edge.
TEST(Coords, WindowToDeviceClampsIntoTheDevice) {
    const Box picture{100, 0, 800, 600};  // a 1000 x 600 window
    EXPECT_EQ(window_to_device(100, 0, picture, 720, 348), (Point{0, 0}));
    EXPECT_EQ(window_to_device(899, 599, picture, 720, 348), (Point{719, 347}));
    EXPECT_EQ(window_to_device(10, 300, picture, 720, 348), (Point{0, 174}));     // left bar
    EXPECT_EQ(window_to_device(999, -5, picture, 720, 348), (Point{719, 0}));     // right bar, above
    EXPECT_EQ(window_to_device(99, 0, picture, 720, 348), (Point{0, 0}));         // one left of the picture
}

// Round trip over a 7 by 5 grid of device points, for a box with bars at the side, a box larger
// than the device, and a box with an odd offset.
TEST(Coords, DeviceToWindowReadsBack) {
    for (const Box picture : {Box{100, 0, 800, 600}, Box{0, 37, 1920, 1440}, Box{3, 4, 720, 540}}) {
        for (int x = 0; x < 720; x += 7) {
            for (int y = 0; y < 348; y += 5) {
                const Point w = device_to_window(x, y, picture, 720, 348);
                ASSERT_EQ(window_to_device(w.x, w.y, picture, 720, 348), (Point{x, y}));
            }
        }
    }
}

}  // namespace
}  // namespace kadenzo::platform
