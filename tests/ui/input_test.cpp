// Input words, clamp, waiting for a click, the pointer at start-up, and the
// conversions between the stored position and device pixels.
#include "toolkit/input.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::ui::test {
namespace {

// Each case runs through clamp twice, once on an int16_t and once on an int, and both must agree.
// The return value is the number of times the value was moved, so 0 tells the caller there is
// nothing to redraw. With low 10 and high 0, the value 5 is first raised to 10 and then lowered to
// 0, which gives 2.
TEST(Clamp, RaisesLowersAndCounts) {
    struct Case {
        int value, low, high, result, changes;
    };
    const Case cases[] = {
        {5, 0, 10, 5, 0},    // in range: unchanged, the caller does not redraw
        {0, 0, 10, 0, 0},    {10, 0, 10, 10, 0},
        {-3, 0, 10, 0, 1},   {11, 0, 10, 10, 1},
        {5, 10, 0, 0, 2},    // low > high: raised, then lowered
        {-32768, -5, 32767, -5, 1},
    };
    for (const Case& c : cases) {
        // The value is narrowed to int16_t first. -32768 is that type's lowest value, so the last
        // case shows that raising a value from the very bottom still counts as one change.
        int16_t v16 = static_cast<int16_t>(c.value);
        EXPECT_EQ(clamp(v16, c.low, c.high), c.changes) << c.value;
        EXPECT_EQ(v16, c.result) << c.value;
        int v = c.value;
        EXPECT_EQ(clamp(v, c.low, c.high), c.changes) << c.value;
        EXPECT_EQ(v, c.result) << c.value;
    }
}

class InputTest : public ToolkitTest {};

// The stored position counts y the other way from the kit's pointer. The pointer's y is 347 minus
// the stored 173, while x is 359 in all three places.
TEST_F(InputTest, StartPutsTheVisiblePointerInTheMiddle) {
    EXPECT_TRUE(kit.pointer().visible());
    EXPECT_EQ(tk->mouse_x, 359);
    EXPECT_EQ(tk->mouse_y, 173);
    EXPECT_EQ(kit.pointer().x, 359);
    EXPECT_EQ(kit.pointer().y, 347 - 173);
    EXPECT_EQ(platform.mouse().x, 359);
}

// Two keys are queued. Each call takes one and returns 1, and extended_key tells a scan code from
// a plain character. The third call finds nothing, returns 0 and clears key_code, so no stale key
// is left behind.
TEST_F(InputTest, PollKeyStoresTheKeyAndClearsTheWordsWhenNoneWaits) {
    platform.push_key(platform::extended_key(platform::SCAN_DELETE));
    platform.push_key(platform::ascii_key('q'));
    ASSERT_EQ(poll_key(*tk), 1);
    EXPECT_EQ(tk->key_code, platform::SCAN_DELETE);
    EXPECT_EQ(tk->extended_key, 1);
    ASSERT_EQ(poll_key(*tk), 1);
    EXPECT_EQ(tk->key_code, 'q');
    EXPECT_EQ(tk->extended_key, 0);
    EXPECT_EQ(poll_key(*tk), 0);
    EXPECT_EQ(tk->key_code, 0);
}

// With no button down, wait_click returns 0 at once. After the press, the scripted moves run while
// it waits. It returns the buttons that were held and leaves the stored position at the release
// point (130, 80), not the press point. The tick counter growing shows that the wait let time
// pass.
TEST_F(InputTest, WaitClickReturnsTheButtonsOnceReleasedWhereTheyWereReleased) {
    EXPECT_EQ(wait_click(*tk), 0);
    press_at(100, 100);
    script("move 120 90\nrelease 130 80\n");
    const int before = ticks;
    EXPECT_EQ(wait_click(*tk), platform::BUTTON_LEFT);
    EXPECT_EQ(tk->mouse_x, 130);
    EXPECT_EQ(tk->mouse_y, 80);
    EXPECT_GT(ticks, before);
    // A right click that came and went between two reads still counts.
    platform.press(platform::BUTTON_RIGHT);
    platform.release(platform::BUTTON_RIGHT);
    EXPECT_EQ(wait_click(*tk), platform::BUTTON_RIGHT);
}

// The script runs out while the button is still held. wait_click still returns the left button
// instead of waiting forever, and the platform then reports a quit request.
TEST_F(InputTest, WaitClickEndsWhenTheScriptEndsWithTheButtonHeld) {
    press_at(100, 100);
    script("wait 10\n");
    EXPECT_EQ(wait_click(*tk), platform::BUTTON_LEFT);
    EXPECT_TRUE(platform.quit_requested());
}

// Both edges belong to the rectangle. The corners (10, 20) and (30, 40) are in, while one pixel
// left of the left edge or below the bottom edge is out.
TEST_F(InputTest, MouseInIsInclusive) {
    const gfx::Rect r(10, 20, 30, 40);
    for (auto [x, y, in] : {std::tuple{10, 20, 1}, {30, 40, 1}, {9, 20, 0}, {30, 41, 0}}) {
        point_at(x, y);
        EXPECT_EQ(mouse_in(*tk, r), in) << x << "," << y;
    }
}

// This test builds its own 640 x 480 kit rather than using the fixture. Right after a read,
// converting back gives the exact device pixel read (333, 401). Once a page writes the stored
// position itself, the conversion goes through the kit, and mouse_to_logical undoes it.
TEST(MouseConversion, KeepsTheDevicePrecisionOfTheLastRead) {
    Context ctx;
    gfx::Kit kit(gfx::DeviceMode{640, 480, 16});
    platform::HeadlessPlatform platform(640, 480);
    ProgramToolkit tk(ctx, kit, platform);
    platform.move_mouse(333, 401);
    read_mouse(tk);
    EXPECT_EQ(tk.mouse_x, kit.to_logical_x(333));
    EXPECT_EQ(tk.mouse_y, kit.to_logical_y(401));
    EXPECT_EQ(mouse_to_device(tk), (DevicePoint{333, 401}));
    // A position set by a page maps through the kit.
    tk.mouse_x = 100;
    tk.mouse_y = 50;
    EXPECT_EQ(mouse_to_device(tk), (DevicePoint{kit.to_device_x(100), kit.to_device_y(50)}));
    mouse_to_logical(tk, {kit.to_device_x(100), kit.to_device_y(50)});
    EXPECT_EQ(tk.mouse_x, 100);
    EXPECT_EQ(tk.mouse_y, 50);
}

// The text drawn first makes sure there is something for graphics_off to clear. Afterwards the
// whole screen must be colour 0 and the platform must still hold a picture.
TEST_F(InputTest, GraphicsOffHidesThePointerAndClearsTheScreen) {
    draw_text(*tk, 10, 10, "x");
    graphics_off(*tk);
    EXPECT_FALSE(kit.pointer().visible());
    EXPECT_TRUE(all_of(gfx::full_screen(), 0));
    EXPECT_TRUE(platform.has_picture());
}

}  // namespace
}  // namespace kadenzo::ui::test
