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

// A quickdrag's press, moves and release all arrive in one wait, as a fast
// mouse on a busy machine delivers them between two reads: the program still
// sees the press where the button went down, every move, then the release,
// exactly as it sees a drag whose steps come one a wait.
TEST_F(HeadlessRun, AQuickDragIsSeenAsASlowOneIs) {
    start("drag 10 10 90 50\n");
    const Seen slow = run();
    start("quickdrag 10 10 90 50\n");
    const Seen quick = run();
    ASSERT_EQ(quick.mouse.size(), static_cast<std::size_t>(DRAG_MOVES + 3));
    EXPECT_EQ(quick.mouse[1], (MouseState{10, 337, BUTTON_LEFT}));
    EXPECT_EQ(quick.mouse.back(), (MouseState{90, 297, 0}));
    // The slow drag's first read is where the quick one left the pointer.
    EXPECT_EQ(std::vector<MouseState>(quick.mouse.begin() + 1, quick.mouse.end()),
              std::vector<MouseState>(slow.mouse.begin() + 1, slow.mouse.end()));
}

// The whole quickdrag is in the queue after the one wait that took it: the
// reads after it need no more script steps, only the waits that show them.
TEST_F(HeadlessRun, AQuickDragTakesOneStep) {
    start("quickdrag 10 10 90 50\nkey a\n");
    platform.mouse();
    platform.wait(1000);
    std::vector<MouseState> seen{platform.mouse()};
    for (int i = 0; i < DRAG_MOVES + 1; ++i) {
        platform.wait(1000);
        seen.push_back(platform.mouse());
        Key key;
        EXPECT_FALSE(platform.poll_key(key)) << "the next step was taken at " << i;
    }
    EXPECT_EQ(seen.front(), (MouseState{10, 337, BUTTON_LEFT}));
    EXPECT_EQ(seen.back(), (MouseState{90, 297, 0}));
    platform.wait(1000);
    Key key;
    EXPECT_TRUE(platform.poll_key(key));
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

// What arrives between two reads, and what the program reads at each wait
// after: every press, move and release in order at its own position.
TEST(MouseQueue, EveryChangeIsReadAtItsOwnPosition) {
    struct Event {
        char kind;  // 'm' move, 'p' press, 'r' release (left button)
        int x = 0, y = 0;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        std::vector<MouseState> reads;  // the first read, then one after each wait
    } cases[] = {
        {"moves alone", {{'m', 1, 1}, {'m', 2, 2}}, {{2, 2, 0}, {2, 2, 0}}},
        {"tap", {{'m', 5, 5}, {'p'}, {'r'}}, {{5, 5, BUTTON_LEFT}, {5, 5, 0}, {5, 5, 0}}},
        {"quick drag",
         {{'m', 5, 5}, {'p'}, {'m', 6, 5}, {'m', 7, 5}, {'r', 8, 5}},
         {{5, 5, BUTTON_LEFT}, {6, 5, BUTTON_LEFT}, {7, 5, BUTTON_LEFT}, {8, 5, BUTTON_LEFT}, {8, 5, 0}, {8, 5, 0}}},
        {"release moved on",
         {{'p', 3, 3}, {'r', 3, 3}, {'m', 9, 9}},
         {{3, 3, BUTTON_LEFT}, {3, 3, 0}, {9, 9, 0}, {9, 9, 0}}},
        {"two clicks", {{'p', 1, 1}, {'r'}, {'p', 4, 4}, {'r'}},
         {{1, 1, BUTTON_LEFT}, {1, 1, 0}, {4, 4, BUTTON_LEFT}, {4, 4, 0}, {4, 4, 0}}},
        {"hovering, then a drag",
         {{'m', 1, 1}, {'m', 2, 2}, {'p'}, {'m', 3, 3}, {'m', 3, 4}, {'r'}, {'m', 7, 7}, {'m', 8, 8}},
         {{2, 2, BUTTON_LEFT}, {3, 3, BUTTON_LEFT}, {3, 4, BUTTON_LEFT}, {3, 4, 0}, {8, 8, 0}, {8, 8, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseQueue q;
        for (const Event& e : c.events) {
            // A button event carries its position, as SDL's do: a move to it first.
            if (e.kind == 'm' || e.x != 0) q.move(e.x, e.y);
            if (e.kind == 'p') q.press(BUTTON_LEFT);
            if (e.kind == 'r') q.release(BUTTON_LEFT);
        }
        std::vector<MouseState> reads{q.read()};
        for (std::size_t i = 1; i < c.reads.size(); ++i) {
            q.advance();
            reads.push_back(q.read());
        }
        EXPECT_EQ(reads, c.reads);
    }
}

// The program has read the held button; the pointer moves on and the
// button comes up before the next read: the move is read with the button
// still held, then the release, so a drag ends where it was let go.
TEST(MouseQueue, AMoveBeforeTheReleaseIsReadHeld) {
    MouseQueue q;
    q.move(1, 1);
    q.press(BUTTON_LEFT);
    EXPECT_EQ(q.read(), (MouseState{1, 1, BUTTON_LEFT}));
    q.move(5, 5);
    q.release(BUTTON_LEFT);
    EXPECT_EQ(q.read(), (MouseState{5, 5, BUTTON_LEFT}));
    EXPECT_TRUE(q.advance());
    EXPECT_EQ(q.read(), (MouseState{5, 5, 0}));
    EXPECT_FALSE(q.advance());
}

// A flood of moves while the program is busy stays bounded; the last
// position and the release after it are kept.
TEST(MouseQueue, AFloodOfMovesIsBounded) {
    MouseQueue q;
    q.press(BUTTON_LEFT);
    for (int i = 1; i <= 100000; ++i) q.move(i % 700, i % 300);
    q.move(42, 43);
    q.release(BUTTON_LEFT);
    EXPECT_LE(q.waiting(), MouseQueue::kMaxWaiting + 1);
    EXPECT_EQ(q.read(), (MouseState{0, 0, BUTTON_LEFT}));
    MouseState last;
    while (q.advance()) last = q.read();
    EXPECT_EQ(last, (MouseState{42, 43, 0}));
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
