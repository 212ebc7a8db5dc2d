// The SDL2 window platform. Events are pumped whenever the program asks for
// input, and wait() sleeps in SDL_WaitEventTimeout; wake() posts a user event,
// which SDL lets any thread do.
#include "platform/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "gfx/pointer.h"
#include "platform/coords.h"
#include "platform/input_state.h"
#include "platform/key_map.h"
#include "platform/picture.h"

namespace kadenzo::platform {

namespace {

constexpr Uint64 PRESENT_INTERVAL_MS = 16;  // at most about 60 pictures a second
constexpr std::size_t KEY_BUFFER_SIZE = 16;

int button_bit(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return BUTTON_RIGHT;
    default: return 0;
    }
}

class WindowPlatform final : public Platform {
public:
    WindowPlatform(SDL_Window* window, SDL_Renderer* renderer, Uint32 wake_event, int width, int height)
        : window_(window), renderer_(renderer), wake_event_(wake_event), width_(width), height_(height) {}
    ~WindowPlatform() override;

    bool poll_key(Key& key) override;
    MouseState mouse() override;
    void warp_mouse(int x, int y) override;
    bool quit_requested() override;
    void clear_quit_request() override { quit_ = false; }
    void wait(int timeout_ms) override;
    void wake() override;
    void present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) override;

private:
    void pump();
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void mouse_moved_to(int wx, int wy);
    void toggle_fullscreen();
    void present_if_due();
    void render();
    bool ensure_texture();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    const Uint32 wake_event_;
    int width_, height_;  // device pixels

    KeyboardTranslator translator_;
    std::vector<Key> new_keys_;
    KeyBuffer keys_{KEY_BUFFER_SIZE};
    MouseQueue mouse_;
    bool quit_ = false;
    bool woken_ = false;          // a wake arrived since the last wait
    bool input_arrived_ = false;  // input arrived since the last wait
    std::atomic<bool> wake_posted_{false};

    FrameCopy frame_;
    gfx::Pointer pointer_;
    Picture picture_;
    bool dirty_ = false;  // the window does not show the latest picture yet
    Uint64 last_present_ms_ = 0;
};

WindowPlatform::~WindowPlatform() {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last one out (the sound may still use SDL) lets SDL release its
    // session-bus connection too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool WindowPlatform::poll_key(Key& key) {
    pump();
    return keys_.pop(key);
}

MouseState WindowPlatform::mouse() {
    pump();
    return mouse_.read();
}

void WindowPlatform::warp_mouse(int x, int y) {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    mouse_.move(x, y);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Point at = device_to_window(x, y, letterbox(ww, wh), width_, height_);
    SDL_WarpMouseInWindow(window_, at.x, at.y);
}

bool WindowPlatform::quit_requested() {
    pump();
    return quit_;
}

void WindowPlatform::wait(int timeout_ms) {
    present_if_due();
    // A press and release that came together: the release is the next input.
    if (mouse_.advance()) return;
    if (!woken_ && !input_arrived_) {
        int timeout = std::max(timeout_ms, 0);
        if (dirty_) {
            const Uint64 since = SDL_GetTicks64() - last_present_ms_;
            timeout = std::min<int>(timeout, since >= PRESENT_INTERVAL_MS ? 0 : static_cast<int>(PRESENT_INTERVAL_MS - since));
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, timeout)) {
            handle(e);
            pump();
        }
        present_if_due();
    }
    woken_ = input_arrived_ = false;
}

void WindowPlatform::wake() {
    // One wake event in the queue is enough, however often the clock calls.
    if (wake_posted_.exchange(true)) return;
    SDL_Event e{};
    e.type = wake_event_;
    if (SDL_PushEvent(&e) <= 0) wake_posted_ = false;
}

void WindowPlatform::present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) {
    if (frame_.differs(fb)) {
        frame_.take(fb);
        width_ = fb.width();
        height_ = fb.height();
        dirty_ = true;
    }
    if (pointer_differs(pointer, pointer_)) dirty_ = true;
    pointer_ = pointer;
    present_if_due();
}

void WindowPlatform::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    translator_.settle(new_keys_);
    for (const Key& key : new_keys_) keys_.push(key);
    if (!new_keys_.empty()) input_arrived_ = true;
    new_keys_.clear();
}

void WindowPlatform::handle(const SDL_Event& e) {
    if (e.type == wake_event_) {
        wake_posted_ = false;
        woken_ = true;
        return;
    }
    switch (e.type) {
    case SDL_QUIT: quit_ = true; input_arrived_ = true; break;
    case SDL_KEYDOWN:
        if (translator_.key_down(e.key.keysym.sym, e.key.keysym.mod, new_keys_) && !e.key.repeat) toggle_fullscreen();
        break;
    case SDL_TEXTINPUT: translator_.text(e.text.text, new_keys_); break;
    case SDL_MOUSEMOTION: mouse_moved_to(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
        mouse_moved_to(e.button.x, e.button.y);
        mouse_.press(button_bit(e.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        mouse_moved_to(e.button.x, e.button.y);
        mouse_.release(button_bit(e.button.button));
        break;
    case SDL_WINDOWEVENT: handle_window_event(e.window); break;
    default: break;
    }
}

void WindowPlatform::handle_window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A release made outside the window never reaches us.
        mouse_.release(mouse_.end_buttons());
        input_arrived_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        if (!frame_.empty()) dirty_ = true;
        break;
    default: break;
    }
}

void WindowPlatform::mouse_moved_to(int wx, int wy) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Point p = window_to_device(wx, wy, letterbox(ww, wh), width_, height_);
    mouse_.move(p.x, p.y);
    input_arrived_ = true;
}

void WindowPlatform::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = !frame_.empty();
}

void WindowPlatform::present_if_due() {
    if (!dirty_ || SDL_GetTicks64() - last_present_ms_ < PRESENT_INTERVAL_MS) return;
    render();
}

bool WindowPlatform::ensure_texture() {
    int tw = 0, th = 0;
    if (texture_ && SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th) == 0 && tw == frame_.width &&
        th == frame_.height)
        return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                 frame_.height);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

void WindowPlatform::render() {
    dirty_ = false;
    last_present_ms_ = SDL_GetTicks64();
    if (frame_.empty() || !ensure_texture()) return;
    compose_picture(frame_, pointer_, picture_);
    SDL_UpdateTexture(texture_, nullptr, picture_.rgb.data(), picture_.width * 3);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Box box = letterbox(ow, oh);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

std::string no_window(const std::string& what, const std::string& sdl_reason) {
    return "Kadenzo can't open its window: " + what + " (SDL: " + sdl_reason + ")";
}

bool env_set(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

// Starts SDL's video on a real display. Left to itself SDL falls back to an
// invisible off-screen window when there is none, and the program would run
// unseen; those drivers are used only when SDL_VIDEODRIVER asks for them.
std::string start_video() {
    if (env_set("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return "";
        return no_window("no display could be opened", SDL_GetError());
    }
    struct Candidate {
        const char* driver;
        bool worth_trying;
    };
    // Wayland is tried only in a Wayland session: its library complains on stderr otherwise.
    const Candidate candidates[] = {{"x11", env_set("DISPLAY")}, {"wayland", env_set("WAYLAND_DISPLAY")}, {"KMSDRM", true}};
    std::string first_reason;
    for (const Candidate& c : candidates) {
        if (!c.worth_trying) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, c.driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return "";
        if (first_reason.empty()) first_reason = SDL_GetError();
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    const std::string what = env_set("DISPLAY") ? std::string("can't connect to the X display ") + SDL_getenv("DISPLAY")
                                                : "DISPLAY is not set";
    return no_window("no display could be opened, " + what, first_reason);
}

// A 4:3 window that fits the desktop comfortably.
void initial_window_size(int& w, int& h) {
    h = 720;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.h > 0) h = std::min(h, desktop.h * 85 / 100);
    h = std::max(h / 3 * 3, 240);
    w = h * 4 / 3;
}

}  // namespace

WindowOpen open_window_platform(int width, int height) {
    // The program handles SIGINT and SIGTERM itself; SDL would turn them into
    // a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (std::string error = start_video(); !error.empty()) return {nullptr, error};
    int w = 0, h = 0;
    initial_window_size(w, h);
    SDL_Window* window = SDL_CreateWindow("Kadenzo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        WindowOpen failed{nullptr, no_window("the window system refused a window", SDL_GetError())};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return failed;
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    // No vsync: presenting must never hold up the loop that plays the notes.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    const Uint32 wake_event = SDL_RegisterEvents(1);
    if (!renderer || wake_event == static_cast<Uint32>(-1)) {
        WindowOpen failed{nullptr, no_window("no way to draw into the window", SDL_GetError())};
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return failed;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
    SDL_StartTextInput();
    return {std::make_unique<WindowPlatform>(window, renderer, wake_event, width, height), ""};
}

}  // namespace kadenzo::platform
