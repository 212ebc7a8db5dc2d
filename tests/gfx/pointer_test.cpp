// Laying the pointer over a copy of the picture.
#include <gtest/gtest.h>

#include "gfx_test_util.h"

namespace kadenzo::gfx {
namespace {

// Index of device pixel (x, y) in the row-major pixel vector; the pointer tests use device
// coordinates here, not logical ones.
std::size_t offset(const Framebuffer& fb, int x, int y) { return static_cast<std::size_t>(y) * fb.width() + x; }

TEST(Pointer, HiddenPointerLeavesThePictureAndNestingCounts) {
    Kit kit(test::colour_720());
    test::draw_busy_picture(kit);
    Pointer& p = kit.pointer();
    EXPECT_FALSE(p.visible());  // hidden until the program shows it
    kit.show_pointer();
    EXPECT_TRUE(p.visible());
    kit.hide_pointer();
    // Show and hide nest: after two hides a single show still leaves the pointer hidden, and a
    // second show is needed.
    kit.hide_pointer();
    kit.show_pointer();
    EXPECT_FALSE(p.visible());
    std::vector<uint8_t> out;
    compose_pointer(kit.framebuffer(), p, out);
    // A hidden pointer makes the composed copy equal to the framebuffer.
    EXPECT_EQ(out, kit.framebuffer().pixels());
    kit.show_pointer();
    EXPECT_TRUE(p.visible());
}

TEST(Pointer, ArrowIsLaidOverACopyOnBothDevices) {
    for (DeviceMode mode : {test::colour_720(), test::mono_720()}) {
        Kit kit(mode);
        kit.set_back(5);
        kit.erase_rect(full_screen());
        const auto before = kit.framebuffer().pixels();
        Pointer& p = kit.pointer();
        // The pointer's position is given in device coordinates, the same ones used by offset(),
        // so its tip lands on pixel (100, 50).
        p.x = 100;
        p.y = 50;
        kit.show_pointer();
        std::vector<uint8_t> out;
        compose_pointer(kit.framebuffer(), p, out);
        const Framebuffer& fb = kit.framebuffer();
        const uint8_t white = static_cast<uint8_t>(fb.max_colour());
        EXPECT_EQ(out[offset(fb, 100, 50)], 0);       // the tip, outline
        EXPECT_EQ(out[offset(fb, 101, 52)], white);   // fill
        EXPECT_EQ(out[offset(fb, 102, 51)], before[offset(fb, 102, 51)]);  // right of the tip
        EXPECT_EQ(out[offset(fb, 99, 55)], before[offset(fb, 99, 55)]);    // left of the arrow
        EXPECT_EQ(fb.pixels(), before);  // the framebuffer itself is untouched

        std::vector<uint8_t> rgb;
        compose_pointer_rgb(fb, p, rgb);
        ASSERT_EQ(rgb.size(), before.size() * 3);
        // Three bytes a pixel in the order red, green, blue: byte 2 of pixel 0, which the arrow
        // does not reach, must be the blue of that pixel's palette colour.
        EXPECT_EQ(rgb[3 * offset(fb, 100, 50)], 0);
        EXPECT_EQ(rgb[3 * offset(fb, 101, 52) + 1], 0xFF);
        const Rgb far = fb.rgb(before[0]);
        EXPECT_EQ(rgb[2], far.b);

        std::vector<uint32_t> argb;
        compose_pointer_argb(fb, p, argb);
        // ARGB values are fully opaque, so the black outline is 0xFF000000 and the white fill is
        // 0xFFFFFFFF.
        EXPECT_EQ(argb[offset(fb, 100, 50)], 0xFF000000u);
        EXPECT_EQ(argb[offset(fb, 101, 52)], 0xFFFFFFFFu);
    }
}

TEST(Pointer, ArrowAtTheEdgesIsCut) {
    Kit kit(test::colour_720());
    kit.show_pointer();
    std::vector<uint8_t> out;
    // These positions leave the arrow partly or wholly off the screen; the output must still have
    // the framebuffer's size.
    for (auto [x, y] : {std::pair{719, 347}, std::pair{-5, -5}, std::pair{-100, 400}, std::pair{715, 340}}) {
        kit.pointer().x = x;
        kit.pointer().y = y;
        compose_pointer(kit.framebuffer(), kit.pointer(), out);
        ASSERT_EQ(out.size(), kit.framebuffer().pixels().size());
    }
    kit.pointer().x = 719;
    kit.pointer().y = 347;
    kit.set_back(9);
    kit.erase_rect(full_screen());
    compose_pointer(kit.framebuffer(), kit.pointer(), out);
    int changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) changed += out[i] != 9;
    // With the tip on the bottom-right device pixel only that one pixel is on screen, so exactly
    // one pixel differs from background 9.
    EXPECT_EQ(changed, 1);
}

}  // namespace
}  // namespace kadenzo::gfx
