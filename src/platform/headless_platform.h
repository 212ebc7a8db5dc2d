// The platform without a window: the program's framebuffer is only kept, and
// input comes from the test that owns the platform or from a script. Tests
// and `kadenzo --headless` use it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/pointer.h"
#include "platform/input_state.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "platform/script_steps.h"

namespace kadenzo::platform {

// Script runs. The program reads input by polling (poll_key, mouse()) in
// loops that call wait() when idle, so a script advances at most one step in
// each wait() call, and wait() returns at once after taking it: every state a
// step makes is seen by the program before the next step changes it. A click
// is two steps (move and press, then release); a tap is one (press and
// release together, held back by the mouse queue); a drag is a press, several
// moves and a release, and a quickdrag the same in one step (the mouse queue
// hands them over one by one); `type` is one step a character; keys go into the
// keyboard buffer. `wait MS` holds the steps after it for MS real
// milliseconds; `shot` writes the picture last presented, with the pointer;
// `quit` and the end of the script request the quit.
class HeadlessPlatform final : public Platform {
public:
    using Clock = std::chrono::steady_clock;

    // A device of width x height pixels: the size scripts map onto.
    HeadlessPlatform(int width, int height);

    bool poll_key(Key& key) override;
    MouseState mouse() override;
    void warp_mouse(int x, int y) override;
    bool quit_requested() override;
    void clear_quit_request() override;
    void wait(int timeout_ms) override;
    void wake() override;
    void present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) override;

    // Input from the test; safe from any thread, and each ends a wait().
    void push_key(Key key);
    void type_text(std::string_view text);
    void move_mouse(int x, int y);  // device pixels, clamped to the device
    void press(int buttons);
    void release(int buttons);
    void request_quit();

    // Runs a parsed script from its first step (replacing one still running,
    // and withdrawing the quit the end of an earlier one requested).
    void run_script(const Script& script);
    bool script_finished() const;
    // Steps that failed (a screenshot that could not be written), as
    // "FILE:LINE: reason"; they are also printed on stderr.
    std::vector<std::string> script_errors() const;

    // What was presented: the number of presents that changed the picture,
    // and the picture (framebuffer colours and pointer) last presented.
    uint64_t present_count() const;
    bool has_picture() const;
    Picture picture() const;
    // Writes picture() to a PNG file; "" on success, else the reason.
    std::string screenshot(const std::string& path) const;

private:
    // Takes the next step; true when the one after it comes in the same wait.
    bool take_step(Clock::time_point now);
    bool step_due(Clock::time_point now) const;
    std::string screenshot_locked(const std::string& path) const;
    void note_input();

    const int width_;
    const int height_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    KeyBuffer keys_{4096};
    MouseQueue mouse_;
    bool quit_ = false;
    bool woken_ = false;
    bool input_arrived_ = false;

    FrameCopy frame_;
    gfx::Pointer pointer_;
    uint64_t presents_ = 0;

    std::string script_file_;
    std::vector<ScriptStep> steps_;
    std::size_t next_step_ = 0;
    Clock::time_point hold_until_{};
    bool script_ended_ = false;
    std::vector<std::string> script_errors_;
};

}  // namespace kadenzo::platform
