// Scrolling a rectangle, and saving a rectangle and putting it back.
#include <gtest/gtest.h>

#include "gfx_test_util.h"

namespace kadenzo::gfx {
namespace {

using test::at;
using test::colour_720;
using test::mono_720;
using test::snapshot;

// Each case checks every pixel against a model: inside the rectangle a pixel
// shows what was dx to its left and dy below it, or the background colour
// when that lay outside the rectangle; outside nothing changes.
TEST(KitScroll, ContentMovesAndTheUncoveredStripIsErased) {
    struct Case {
        int dx, dy;
    };
    const Case cases[] = {{0, 2}, {0, -3}, {4, 0}, {-5, 0}, {3, -2}, {0, 0}, {0, 40}, {-61, 0}, {60, 1}};
    const Rect r(100, 50, 160, 89);
    for (const Case& c : cases) {
        Kit kit(colour_720());
        test::draw_busy_picture(kit);
        const auto before = snapshot(kit);
        kit.set_back(6);
        kit.scroll_rect(r, c.dx, c.dy);
        for (int y = 40; y < 100; ++y)
            for (int x = 90; x < 170; ++x) {
                const auto old = [&](int lx, int ly) { return before[static_cast<std::size_t>(347 - ly) * 720 + lx]; };
                int expected = old(x, y);
                if (r.contains(x, y)) expected = r.contains(x - c.dx, y - c.dy) ? old(x - c.dx, y - c.dy) : 6;
                ASSERT_EQ(at(kit, x, y), expected) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST(KitSave, SizeQueryCountsPackedPixels) {
    const Rect r(0, 0, 9, 4);  // 10 x 5
    EXPECT_EQ(Kit(colour_720()).save_size(r), 12u + 5 * 5);  // 4 bits a pixel
    EXPECT_EQ(Kit(mono_720()).save_size(r), 12u + 2 * 5);    // 1 bit, rows padded
    // A 400 x 200 dialog fits the toolkit's 64 KB limit on a colour device.
    EXPECT_LE(Kit(colour_720()).save_size(Rect(0, 0, 399, 199)), 65535u);
}

TEST(KitSave, PutBackRestoresThePictureOnBothDevices) {
    for (DeviceMode mode : {colour_720(), mono_720()}) {
        Kit kit(mode);
        test::draw_busy_picture(kit);
        const auto before = snapshot(kit);
        const Rect r(33, 17, 250, 201);
        std::vector<uint8_t> saved(kit.save_size(r));
        ASSERT_TRUE(kit.save_rect(r, saved));
        kit.set_back(0);
        kit.erase_rect(full_screen());
        ASSERT_TRUE(kit.restore_rect(r, saved));
        for (int y = 0; y < 348; ++y)
            for (int x = 0; x < 720; ++x)
                ASSERT_EQ(at(kit, x, y), r.contains(x, y) ? before[static_cast<std::size_t>(347 - y) * 720 + x] : 0);
        // Put back elsewhere: the copy's top-left corner goes to the new place.
        kit.erase_rect(full_screen());
        ASSERT_TRUE(kit.restore_rect(Rect(400, 299, 401, 300), saved));
        EXPECT_EQ(at(kit, 400, 300), before[static_cast<std::size_t>(347 - 201) * 720 + 33]);
        EXPECT_EQ(at(kit, 400 + 217, 300 - 184), before[static_cast<std::size_t>(347 - 17) * 720 + 250]);
    }
}

TEST(KitSave, ShortBuffersAreRefusedAndDrawNothing) {
    Kit kit(colour_720());
    test::draw_busy_picture(kit);
    const Rect r(10, 10, 20, 20);
    std::vector<uint8_t> saved(kit.save_size(r));
    std::vector<uint8_t> small(saved.size() - 1);
    EXPECT_FALSE(kit.save_rect(r, small));
    ASSERT_TRUE(kit.save_rect(r, saved));
    kit.erase_rect(full_screen());
    const auto blank = snapshot(kit);
    for (std::size_t n : {std::size_t{0}, std::size_t{5}, saved.size() - 1})
        EXPECT_FALSE(kit.restore_rect(r, std::span<const uint8_t>(saved.data(), n))) << n;
    EXPECT_EQ(snapshot(kit), blank);
}

// A rectangle hanging over the screen's edge keeps its on-screen part, which
// goes back to the same place.
TEST(KitSave, RectangleOverTheEdge) {
    Kit kit(colour_720());
    test::draw_busy_picture(kit);
    const auto before = snapshot(kit);
    const Rect r(-20, 300, 30, 400);
    std::vector<uint8_t> saved(kit.save_size(r));
    ASSERT_TRUE(kit.save_rect(r, saved));
    kit.erase_rect(full_screen());
    ASSERT_TRUE(kit.restore_rect(r, saved));
    for (int y = 290; y < 348; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(at(kit, x, y), r.contains(x, y) ? before[static_cast<std::size_t>(347 - y) * 720 + x] : 0);
}

TEST(KitSave, PutBackHonoursTheClip) {
    Kit kit(colour_720());
    kit.set_pen(5);
    kit.paint_rect(Rect(0, 0, 19, 19));
    std::vector<uint8_t> saved(kit.save_size(Rect(0, 0, 19, 19)));
    ASSERT_TRUE(kit.save_rect(Rect(0, 0, 19, 19), saved));
    kit.erase_rect(full_screen());
    kit.set_clip(Rect(0, 0, 9, 19));
    ASSERT_TRUE(kit.restore_rect(Rect(0, 0, 19, 19), saved));
    EXPECT_EQ(at(kit, 9, 5), 5);
    EXPECT_EQ(at(kit, 10, 5), 0);
}

}  // namespace
}  // namespace kadenzo::gfx
