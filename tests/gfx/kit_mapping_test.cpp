// The logical screen (720 x 348, y upward) mapped onto every device size.
#include <gtest/gtest.h>

#include "gfx/device_mode.h"
#include "gfx_test_util.h"

namespace kadenzo::gfx {
namespace {

using test::colour_720;

TEST(KitMapping, ExactOnThe720Device) {
    const Kit kit(colour_720());
    struct Case {
        int x, y, dx, dy;
    };
    const Case cases[] = {{0, 0, 0, 347}, {719, 347, 719, 0}, {0, 347, 0, 0}, {359, 173, 359, 174}, {10, 23, 10, 324}};
    for (const Case& c : cases) {
        EXPECT_EQ(kit.to_device_x(c.x), c.dx);
        EXPECT_EQ(kit.to_device_y(c.y), c.dy);
        EXPECT_EQ(kit.to_logical_x(c.dx), c.x);
        EXPECT_EQ(kit.to_logical_y(c.dy), c.y);
    }
    EXPECT_EQ(kit.to_device(Rect(10, 20, 30, 40)), (DeviceRect{10, 307, 30, 327}));
    EXPECT_EQ(kit.to_device(full_screen()), kit.device_screen());
    EXPECT_EQ(kit.to_logical(DeviceRect{10, 307, 30, 327}), Rect(10, 20, 30, 40));
}

TEST(KitMapping, RectanglesAreNormalisedAndInclusive) {
    const Rect r(30, 40, 10, 20);
    EXPECT_EQ(r, Rect(10, 20, 30, 40));
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(30, 40));
    EXPECT_FALSE(r.contains(31, 40));
    EXPECT_FALSE(r.contains(30, 19));
    EXPECT_EQ(r.inside(), Rect(11, 21, 29, 39));
    EXPECT_TRUE(Rect(5, 5, 6, 9).inside().empty());
    EXPECT_TRUE(Kit(colour_720()).to_device(Rect(5, 5, 6, 9).inside()).empty());
}

// On every device: each device pixel maps to a logical point whose area holds
// it, the full
// logical screen covers the device, and neighbouring rectangles join with
// neither gap nor overlap.
TEST(KitMapping, EveryDeviceRoundTripsAndTiles) {
    for (int code : {0x2000, 0x08, 0x210, 0x400, 0x06}) {
        const Kit kit(mode_for_device_code(code));
        SCOPED_TRACE(code);
        // Each device pixel lies in the area of the logical point it maps to.
        for (int dx = 0; dx < kit.framebuffer().width(); ++dx) {
            const int x = kit.to_logical_x(dx);
            const DeviceRect area = kit.to_device(Rect(x, 0, x, 0));
            ASSERT_TRUE(area.x1 <= dx && dx <= area.x2) << dx;
        }
        for (int dy = 0; dy < kit.framebuffer().height(); ++dy) {
            const int y = kit.to_logical_y(dy);
            const DeviceRect area = kit.to_device(Rect(0, y, 0, y));
            ASSERT_TRUE(area.y1 <= dy && dy <= area.y2) << dy;
            ASSERT_EQ(kit.to_device_y(y), area.y2);  // a point maps to its area's bottom row
        }
        EXPECT_EQ(kit.to_device(full_screen()), kit.device_screen());
        EXPECT_EQ(kit.to_device_x(0), 0);
        EXPECT_EQ(kit.to_device_y(0), kit.framebuffer().max_y());
        for (int split : {100, 359, 718}) {
            const DeviceRect left = kit.to_device(Rect(0, 0, split - 1, 10));
            const DeviceRect right = kit.to_device(Rect(split, 0, 719, 10));
            EXPECT_EQ(right.x1, left.x2 + 1) << split;
        }
        for (int split : {23, 173, 346}) {
            const DeviceRect below = kit.to_device(Rect(0, 0, 10, split - 1));
            const DeviceRect above = kit.to_device(Rect(0, split, 10, 347));
            EXPECT_EQ(below.y1, above.y2 + 1) << split;
        }
        // A one-pixel logical rectangle still covers a device pixel.
        EXPECT_FALSE(kit.to_device(Rect(100, 100, 100, 100)).empty());
        // A device rectangle maps to the logical rectangle whose area covers it
        // (exactly across; down a device taller than 348 rows, whole rows).
        const DeviceRect d{50, 60, 70, 90};
        const DeviceRect back = kit.to_device(kit.to_logical(d));
        EXPECT_EQ(back.x1, d.x1);
        EXPECT_EQ(back.x2, d.x2);
        EXPECT_TRUE(back.y1 <= d.y1 && back.y1 >= d.y1 - 1) << back.y1;
        EXPECT_TRUE(back.y2 >= d.y2 && back.y2 <= d.y2 + 1) << back.y2;
    }
}

}  // namespace
}  // namespace kadenzo::gfx
