// The headless platform: scripts run against a loop shaped like the
// program's (poll keys, read the mouse, present, wait), screenshots, the
// wait and its wake-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/pointer.h"
#include "platform/headless_platform.h"
#include "platform/png_file.h"
#include "platform/script.h"

namespace kadenzo::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Seen {
    std::vector<MouseState> mouse;  // every change of the mouse state
    std::vector<Key> keys;
    std::vector<Clock::time_point> key_times;
};

class HeadlessRun : public testing::Test {
protected:
    HeadlessPlatform platform{720, 348};
    gfx::Framebuffer fb{gfx::DeviceMode{720, 348, 16}};
    gfx::Pointer pointer;

    void start(const std::string& text) {
        const ScriptParse parsed = parse_script(text, "s.kds");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
    }

    // What the program's page loops do, until the quit is requested.
    Seen run() {
        Seen seen;
        MouseState last{-1, -1, -1};
        for (int turn = 0; turn < 10000 && !platform.quit_requested(); ++turn) {
            Key key;
            while (platform.poll_key(key)) {
                seen.keys.push_back(key);
                seen.key_times.push_back(Clock::now());
            }
            const MouseState m = platform.mouse();
            if (!(m == last)) seen.mouse.push_back(m);
            last = m;
            pointer.x = m.x;
            pointer.y = m.y;
            platform.present(fb, pointer);
            platform.wait(1000);
        }
        return seen;
    }
};

// A tap presses and releases in one step: it is still seen pressed, then released.
TEST_F(HeadlessRun, ClickIsSeenPressedThenReleased) {
    start("click 100 50\nrclick 0 347\ntap 20 30\n");
    const Seen seen = run();
    const std::vector<MouseState> expected = {{0, 0, 0},           {100, 297, BUTTON_LEFT}, {100, 297, 0},
                                              {0, 0, BUTTON_RIGHT}, {0, 0, 0},              {20, 317, BUTTON_LEFT},
                                              {20, 317, 0}};
    EXPECT_EQ(seen.mouse, expected);
    EXPECT_TRUE(platform.quit_requested());
}

TEST_F(HeadlessRun, DragPressesMovesAndReleases) {
    start("drag 10 10 90 50\n");
    const Seen seen = run();
    // The start, the press, every move, the release: each seen on its own.
    ASSERT_EQ(seen.mouse.size(), static_cast<std::size_t>(DRAG_MOVES + 3));
    EXPECT_EQ(seen.mouse[1], (MouseState{10, 337, BUTTON_LEFT}));
    for (std::size_t i = 1; i + 1 < seen.mouse.size(); ++i) EXPECT_EQ(seen.mouse[i].buttons, BUTTON_LEFT) << i;
    EXPECT_EQ(seen.mouse.back(), (MouseState{90, 297, 0}));
    EXPECT_EQ(seen.mouse[seen.mouse.size() - 2], (MouseState{90, 297, BUTTON_LEFT}));
}

TEST_F(HeadlessRun, KeysArriveInOrder) {
    start("key Alt-I\ntype \"Hi\"\nkey Enter\nkey Shift-Tab\n");
    const Seen seen = run();
    EXPECT_EQ(seen.keys, (std::vector<Key>{{0x17, true}, {'H', false}, {'i', false}, {13, false}, {0x0F, true}}));
}

TEST_F(HeadlessRun, OneStepForEachWait) {
    start("type \"abc\"\nmove 5 5\n");
    std::vector<int> keys_after_each_wait;
    for (int i = 0; i < 4; ++i) {
        platform.wait(1000);
        int count = 0;
        Key key;
        while (platform.poll_key(key)) ++count;
        keys_after_each_wait.push_back(count);
    }
    EXPECT_EQ(keys_after_each_wait, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(platform.mouse(), (MouseState{5, 342, 0}));
    EXPECT_FALSE(platform.quit_requested());
    platform.wait(1000);
    EXPECT_TRUE(platform.quit_requested());
}

TEST_F(HeadlessRun, WaitHoldsTheStepsAfterIt) {
    start("key a\nwait 300\nkey b\n");
    const Seen seen = run();
    ASSERT_EQ(seen.keys.size(), 2u);
    EXPECT_GE(seen.key_times[1] - seen.key_times[0], std::chrono::milliseconds(300));
}

TEST_F(HeadlessRun, QuitCanBeWithdrawnUntilTheScriptEnds) {
    start("quit\nkey b\n");
    Seen seen = run();
    EXPECT_TRUE(platform.quit_requested());
    EXPECT_TRUE(seen.keys.empty());
    EXPECT_FALSE(platform.script_finished());
    platform.clear_quit_request();  // the user cancelled the quit
    seen = run();
    EXPECT_EQ(seen.keys, (std::vector<Key>{{'b', false}}));
    EXPECT_TRUE(platform.script_finished());
    platform.clear_quit_request();  // nobody is left to answer: the run ends
    EXPECT_TRUE(platform.quit_requested());
}

TEST_F(HeadlessRun, ShotWritesThePictureWithThePointer) {
    for (int x = 0; x < 720; ++x) fb.set(x, 0, 4);  // top row red
    fb.set(700, 300, 14);
    fb.touch();
    pointer.hide_count = 0;
    const std::string path = testing::TempDir() + "headless_shot.png";
    start("move 200 247\nshot " + path + "\n");
    run();
    EXPECT_TRUE(platform.script_errors().empty());

    Picture png;
    ASSERT_EQ(read_png(path, png), "");
    EXPECT_EQ(png.width, 720);
    EXPECT_EQ(png.height, 348);
    auto colour = [&](int x, int y) {
        const gfx::Rgb c = png.at(x, y);
        return (c.r << 16) | (c.g << 8) | c.b;
    };
    EXPECT_EQ(colour(5, 0), 0xAA0000);
    EXPECT_EQ(colour(700, 300), 0xFFFF55);
    EXPECT_EQ(colour(600, 200), 0x000000);
    EXPECT_EQ(colour(200, 100), 0x000000);  // the pointer's tip (outline)
    EXPECT_EQ(colour(201, 103), 0xFFFFFF);  // inside the arrow
    std::remove(path.c_str());
}

TEST_F(HeadlessRun, FailedShotIsReportedAndTheRunGoesOn) {
    start("shot /nonexistent-dir/x.png\nkey a\n");
    const Seen seen = run();
    const auto errors = platform.script_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("s.kds:1: can't write the screenshot /nonexistent-dir/x.png: ", 0), 0u) << errors[0];
    EXPECT_EQ(seen.keys.size(), 1u);
}

TEST(Headless, ScreenshotBeforeAnythingWasShownFails) {
    HeadlessPlatform platform(720, 348);
    EXPECT_NE(platform.screenshot(testing::TempDir() + "never.png"), "");
}

TEST(Headless, PresentCountsOnlyChanges) {
    HeadlessPlatform platform(720, 348);
    gfx::Framebuffer fb(gfx::DeviceMode{720, 348, 16});
    gfx::Pointer pointer;  // hidden
    platform.present(fb, pointer);
    platform.present(fb, pointer);
    pointer.x = 50;  // moving a hidden pointer changes nothing on screen
    platform.present(fb, pointer);
    EXPECT_EQ(platform.present_count(), 1u);
    fb.touch();
    platform.present(fb, pointer);
    pointer.show();
    platform.present(fb, pointer);
    EXPECT_EQ(platform.present_count(), 3u);
}

// A press and release between two reads (a tap): every read up to the next
// wait sees the button held, as the loops that read the mouse and then follow
// the held button expect; that wait returns at once and shows the release.
TEST(Headless, QuickClickIsNotLost) {
    HeadlessPlatform platform(720, 348);
    platform.move_mouse(800, -3);  // clamped to the device
    platform.press(BUTTON_LEFT);
    platform.release(BUTTON_LEFT);
    platform.move_mouse(10, 20);
    EXPECT_EQ(platform.mouse(), (MouseState{719, 0, BUTTON_LEFT}));
    EXPECT_EQ(platform.mouse(), (MouseState{719, 0, BUTTON_LEFT}));
    const auto start = Clock::now();
    platform.wait(60000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(platform.mouse(), (MouseState{719, 0, 0}));  // released where it was pressed
    platform.wait(0);
    EXPECT_EQ(platform.mouse(), (MouseState{10, 20, 0}));  // then the pointer catches up
}

TEST(Headless, WakeFromAnotherThreadEndsTheWait) {
    HeadlessPlatform platform(720, 348);
    const auto start = Clock::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform.wake();
    });
    platform.wait(60000);
    waker.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

TEST(Headless, WakeBeforeTheWaitIsNotLost) {
    HeadlessPlatform platform(720, 348);
    platform.wake();
    const auto start = Clock::now();
    platform.wait(60000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // Consumed: the next wait sleeps its full time.
    const auto again = Clock::now();
    platform.wait(50);
    EXPECT_GE(Clock::now() - again, std::chrono::milliseconds(50));
}

TEST(Headless, InputFromAnotherThreadEndsTheWait) {
    HeadlessPlatform platform(720, 348);
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform.push_key({'x', false});
    });
    platform.wait(60000);
    typist.join();
    Key key;
    ASSERT_TRUE(platform.poll_key(key));
    EXPECT_EQ(key, (Key{'x', false}));
}

TEST(Picture, PointerDrawnOnlyWhenVisibleAndTwoColourDevice) {
    gfx::Framebuffer fb(gfx::DeviceMode{640, 200, 2});
    fb.set(3, 3, 1);
    gfx::Pointer pointer;
    pointer.x = 0;
    pointer.y = 0;
    Picture picture;
    compose_picture(fb, pointer, picture);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.at(0, 0).r, 0);
    EXPECT_EQ(picture.at(3, 3).g, 0xFF);
    pointer.show();
    compose_picture(fb, pointer, picture);
    EXPECT_EQ(picture.at(1, 3).r, 0xFF);  // inside the arrow: white over black
    pointer.x = 630;                      // clipped at the right edge: no crash
    pointer.y = 195;
    compose_picture(fb, pointer, picture);
    EXPECT_EQ(picture.at(630, 195).r, 0);
}

TEST(Picture, ScreenshotOfATwoColourDeviceReadsBack) {
    gfx::Framebuffer fb(gfx::DeviceMode{640, 200, 2});
    fb.set(639, 199, 1);
    gfx::Pointer hidden;
    const std::string path = testing::TempDir() + "two_colour.png";
    ASSERT_EQ(write_screenshot(path, fb, hidden), "");
    Picture png;
    ASSERT_EQ(read_png(path, png), "");
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 200);
    EXPECT_EQ(png.at(639, 199).b, 0xFF);
    EXPECT_EQ(png.at(0, 0).b, 0);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace kadenzo::platform
