// The SDL window platform. Without a display it must answer with a reason,
// never crash; SDL's dummy video driver stands in for a display so the event
// handling runs in every build; a real display is used only when one is there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "gfx/framebuffer.h"
#include "gfx/pointer.h"
#include "platform/coords.h"
#include "platform/window_platform.h"

namespace kadenzo::platform {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WindowPlatform, NoDisplayGivesTheReason) {
    EnvGuard env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", nullptr);
    WindowOpen open = open_window_platform(720, 348);
    if (open.platform) GTEST_SKIP() << "a console display (KMS) is available here";
    EXPECT_EQ(open.error.rfind("Kadenzo can't open its window: no display could be opened, DISPLAY is not set (SDL: ", 0), 0u)
        << open.error;
    EXPECT_EQ(open.error.find('\n'), std::string::npos);
}

TEST(WindowPlatform, RequestedDriverThatFailsGivesTheReason) {
    EnvGuard env;
    env.set("DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", "x11");
    WindowOpen open = open_window_platform(720, 348);
    EXPECT_FALSE(open.platform);
    EXPECT_EQ(open.error.rfind("Kadenzo can't open its window: no display could be opened (SDL: ", 0), 0u) << open.error;
}

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event key_down(SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Window* kadenzo_window() {
    for (Uint32 id = 1; id < 1000; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && std::strcmp(SDL_GetWindowTitle(w), "Kadenzo") == 0) return w;
    }
    return nullptr;
}

// The window on SDL's dummy video driver, events injected into SDL's queue.
class DummyDisplayWindow : public testing::Test {
protected:
    void SetUp() override {
        env.set("SDL_VIDEODRIVER", "dummy");
        env.set("SDL_RENDER_DRIVER", "software");
        WindowOpen open = open_window_platform(720, 348);
        if (!open.platform) GTEST_SKIP() << "no dummy video driver: " << open.error;
        platform = std::move(open.platform);
        window = kadenzo_window();
        ASSERT_NE(window, nullptr);
        platform->present(fb, pointer);
    }
    void TearDown() override { platform.reset(); }

    EnvGuard env;
    std::unique_ptr<Platform> platform;
    SDL_Window* window = nullptr;
    gfx::Framebuffer fb{gfx::DeviceMode{720, 348, 16}};
    gfx::Pointer pointer;
};

TEST_F(DummyDisplayWindow, KeysArriveOnceInOrder) {
    push(key_down(SDLK_i, KMOD_LALT));
    push(text("i"));
    push(key_down(SDLK_a, KMOD_NONE));
    push(text("a"));
    push(key_down(SDLK_F3, KMOD_NONE));
    push(key_down(SDLK_RETURN, KMOD_NONE));
    std::vector<Key> keys;
    Key key;
    while (platform->poll_key(key)) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<Key>{{0x17, true}, {'a', false}, {0x3D, true}, {13, false}}));
}

TEST_F(DummyDisplayWindow, MouseInDevicePixelsWithButtons) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Box picture = letterbox(ww, wh);
    const Point at = device_to_window(100, 50, picture, 720, 348);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = at.x;
    e.motion.y = at.y;
    push(e);
    EXPECT_EQ(platform->mouse(), (MouseState{100, 50, 0}));

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = picture.x + picture.w + 50;  // in the right-hand bar
    e.button.y = picture.y;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    // The quick click is seen held by every read until the next wait, which
    // returns at once with the release.
    EXPECT_EQ(platform->mouse(), (MouseState{719, 0, BUTTON_RIGHT}));
    EXPECT_EQ(platform->mouse(), (MouseState{719, 0, BUTTON_RIGHT}));
    const auto start = std::chrono::steady_clock::now();
    platform->wait(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(platform->mouse(), (MouseState{719, 0, 0}));
}

// A press, two moves and the release in SDL's queue before the program
// reads the mouse: one read pumps them all, and each is still read at its own
// position, the press where the button went down first.
TEST_F(DummyDisplayWindow, AQuickDragInOnePollIsReadStepByStep) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Box picture = letterbox(ww, wh);
    const auto event = [&](Uint32 type, int x, int y) {
        const Point at = device_to_window(x, y, picture, 720, 348);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        push(e);
    };
    event(SDL_MOUSEMOTION, 100, 50);
    event(SDL_MOUSEBUTTONDOWN, 100, 50);
    event(SDL_MOUSEMOTION, 200, 50);
    event(SDL_MOUSEMOTION, 300, 60);
    event(SDL_MOUSEBUTTONUP, 300, 60);
    std::vector<MouseState> reads{platform->mouse()};
    for (int i = 0; i < 3; ++i) {
        platform->wait(60000);
        reads.push_back(platform->mouse());
    }
    EXPECT_EQ(reads, (std::vector<MouseState>{{100, 50, BUTTON_LEFT}, {200, 50, BUTTON_LEFT}, {300, 60, BUTTON_LEFT},
                                               {300, 60, 0}}));
}

TEST_F(DummyDisplayWindow, WakeFromAnotherThreadEndsTheWait) {
    const auto start = std::chrono::steady_clock::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform->wake();
    });
    platform->wait(60000);
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(DummyDisplayWindow, KeyPumpedBeforeTheWaitEndsItAtOnce) {
    push(key_down(SDLK_ESCAPE, KMOD_NONE));
    platform->mouse();  // pumps the key into the buffer
    const auto start = std::chrono::steady_clock::now();
    platform->wait(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    Key key;
    EXPECT_TRUE(platform->poll_key(key));
}

TEST_F(DummyDisplayWindow, ClosingTheWindowRequestsTheQuit) {
    EXPECT_FALSE(platform->quit_requested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_TRUE(platform->quit_requested());
    platform->clear_quit_request();
    EXPECT_FALSE(platform->quit_requested());
}

TEST_F(DummyDisplayWindow, AltEnterSwitchesFullScreen) {
    push(key_down(SDLK_RETURN, KMOD_LALT));
    Key key;
    EXPECT_FALSE(platform->poll_key(key));  // not a key for the program
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    push(key_down(SDLK_RETURN, KMOD_LALT));
    platform->poll_key(key);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// Only where a real X display is reachable, for example under Xvfb by hand.
TEST(WindowPlatform, RealDisplayShowsAndWaits) {
    EnvGuard env;
    env.set("SDL_VIDEODRIVER", nullptr);
    // Software drawing: the GL drivers' own leaks would upset the leak checker.
    env.set("SDL_RENDER_DRIVER", "software");
    env.set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    WindowOpen open = open_window_platform(720, 348);
    if (!open.platform) GTEST_SKIP() << open.error;
    gfx::Framebuffer fb(gfx::DeviceMode{720, 348, 16});
    gfx::Pointer pointer;
    pointer.show();
    open.platform->present(fb, pointer);
    open.platform->warp_mouse(360, 174);
    open.platform->wait(50);
    const MouseState m = open.platform->mouse();
    EXPECT_EQ(m.buttons, 0);
    EXPECT_FALSE(open.platform->quit_requested());
}

}  // namespace
}  // namespace kadenzo::platform

// SDL keeps a session-bus connection for the life of the process; the bus
// library's allocations are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
