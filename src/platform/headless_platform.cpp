// The headless platform: input state behind one mutex, a condition variable
// for wait(), and the script stepped from inside wait().
#include "platform/headless_platform.h"

#include <algorithm>
#include <cstdio>

#include "platform/png_file.h"

namespace kadenzo::platform {

HeadlessPlatform::HeadlessPlatform(int width, int height) : width_(width), height_(height) {}

bool HeadlessPlatform::poll_key(Key& key) {
    std::lock_guard lock(mutex_);
    return keys_.pop(key);
}

MouseState HeadlessPlatform::mouse() {
    std::lock_guard lock(mutex_);
    return mouse_.read();
}

void HeadlessPlatform::warp_mouse(int x, int y) {
    std::lock_guard lock(mutex_);
    mouse_.move(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

bool HeadlessPlatform::quit_requested() {
    std::lock_guard lock(mutex_);
    return quit_;
}

void HeadlessPlatform::clear_quit_request() {
    std::lock_guard lock(mutex_);
    // Once the script has ended, its quit request survives this call, so the program cannot
    // withdraw it; only run_script clears it.
    if (!script_ended_) quit_ = false;
}

// Due while steps remain and any `wait MS` hold has run out; hold_until_ starts at the clock's
// epoch, so a new script's first step is due at once.
bool HeadlessPlatform::step_due(Clock::time_point now) const {
    return next_step_ < steps_.size() && now >= hold_until_;
}

void HeadlessPlatform::wait(int timeout_ms) {
    std::unique_lock lock(mutex_);
    auto now = Clock::now();
    // A negative timeout counts as zero: the loop checks once and returns at the deadline it
    // already reached.
    const auto deadline = now + std::chrono::milliseconds(std::max(timeout_ms, 0));
    // A press and release that came together: the release is the next input.
    if (mouse_.advance()) return;
    for (;;) {
        if (woken_ || input_arrived_) {
            // Both flags are cleared, so one wake() or one burst of test input ends exactly one
            // wait.
            woken_ = input_arrived_ = false;
            return;
        }
        if (step_due(now)) {
            // Steps made to arrive together are all taken before the program looks.
            while (take_step(now) && next_step_ < steps_.size()) {
            }
            return;
        }
        if (now >= deadline) return;
        auto until = deadline;
        // With steps left, the sleep ends when the hold runs out. For example, a 100 ms timeout
        // with a hold ending in 30 ms wakes after 30 ms, finds the step due and takes it.
        if (next_step_ < steps_.size()) until = std::min(until, hold_until_);
        // Spurious wakeups just go round the loop again, which re-checks every condition with a
        // fresh time.
        changed_.wait_until(lock, until);
        now = Clock::now();
    }
}

void HeadlessPlatform::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    // Notified after the lock is released, so the waiting thread can take the mutex at once.
    changed_.notify_all();
}

void HeadlessPlatform::present(const gfx::Framebuffer& fb, const gfx::Pointer& pointer) {
    std::lock_guard lock(mutex_);
    const bool new_frame = frame_.differs(fb);
    // A present that changes neither the framebuffer nor the pointer is not counted, so
    // present_count() counts only real changes.
    if (!new_frame && !pointer_differs(pointer, pointer_)) return;
    if (new_frame) frame_.take(fb);
    pointer_ = pointer;
    ++presents_;
}

// Callers must already hold mutex_.
void HeadlessPlatform::note_input() {
    input_arrived_ = true;
    changed_.notify_all();
}

void HeadlessPlatform::push_key(Key key) {
    std::lock_guard lock(mutex_);
    keys_.push(key);
    note_input();
}

void HeadlessPlatform::type_text(std::string_view text) {
    std::lock_guard lock(mutex_);
    // Each byte becomes a plain, non-extended key; bytes past the buffer's 4096 capacity are
    // dropped because push's result is ignored.
    for (char c : text) keys_.push(Key{static_cast<unsigned char>(c), false});
    note_input();
}

void HeadlessPlatform::move_mouse(int x, int y) {
    std::lock_guard lock(mutex_);
    mouse_.move(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
    note_input();
}

void HeadlessPlatform::press(int buttons) {
    std::lock_guard lock(mutex_);
    mouse_.press(buttons);
    note_input();
}

void HeadlessPlatform::release(int buttons) {
    std::lock_guard lock(mutex_);
    mouse_.release(buttons);
    note_input();
}

void HeadlessPlatform::request_quit() {
    std::lock_guard lock(mutex_);
    quit_ = true;
    note_input();
}

void HeadlessPlatform::run_script(const Script& script) {
    std::lock_guard lock(mutex_);
    script_file_ = script.file;
    steps_ = script_steps(script, width_, height_);
    next_step_ = 0;
    hold_until_ = Clock::time_point{};
    // A new script is new input: the end of the last one no longer asks to quit.
    quit_ = false;
    script_ended_ = false;
    script_errors_.clear();
    changed_.notify_all();
}

bool HeadlessPlatform::script_finished() const {
    std::lock_guard lock(mutex_);
    return script_ended_;
}

std::vector<std::string> HeadlessPlatform::script_errors() const {
    std::lock_guard lock(mutex_);
    return script_errors_;
}

// Callers hold mutex_ and ensure next_step_ < steps_.size(); the index advances before the step
// runs.
bool HeadlessPlatform::take_step(Clock::time_point now) {
    const ScriptStep& step = steps_[next_step_++];
    switch (step.kind) {
    case ScriptStep::Kind::mouse:
        // Move, press and release go into the mouse queue in that order, so a tap is read as a
        // press first and then a release at a later wait.
        if (step.moves) mouse_.move(std::clamp(step.x, 0, width_ - 1), std::clamp(step.y, 0, height_ - 1));
        mouse_.press(step.press);
        mouse_.release(step.release);
        break;
    case ScriptStep::Kind::key: keys_.push(step.key); break;
    // The hold counts from the time the step is taken, not from when the script started.
    case ScriptStep::Kind::hold: hold_until_ = now + std::chrono::milliseconds(step.ms); break;
    case ScriptStep::Kind::shot:
        if (std::string reason = screenshot_locked(step.file); !reason.empty()) {
            // A failed screenshot is recorded and printed, and the script carries on.
            script_errors_.push_back(script_file_ + ":" + std::to_string(step.line) + ": can't write the screenshot " +
                                     step.file + ": " + reason);
            std::fprintf(stderr, "%s\n", script_errors_.back().c_str());
        }
        break;
    case ScriptStep::Kind::quit: quit_ = true; break;
    case ScriptStep::Kind::end:
        quit_ = true;
        script_ended_ = true;
        break;
    }
    return step.with_next;
}

uint64_t HeadlessPlatform::present_count() const {
    std::lock_guard lock(mutex_);
    return presents_;
}

bool HeadlessPlatform::has_picture() const {
    std::lock_guard lock(mutex_);
    return !frame_.empty();
}

Picture HeadlessPlatform::picture() const {
    std::lock_guard lock(mutex_);
    Picture out;
    if (!frame_.empty()) compose_picture(frame_, pointer_, out);
    return out;
}

std::string HeadlessPlatform::screenshot(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return screenshot_locked(path);
}

// Needs mutex_ already held; take_step calls it from inside wait(), where calling screenshot()
// would lock the non-recursive mutex a second time.
std::string HeadlessPlatform::screenshot_locked(const std::string& path) const {
    if (frame_.empty()) return "nothing has been shown yet";
    Picture out;
    compose_picture(frame_, pointer_, out);
    return write_png(path, out);
}

}  // namespace kadenzo::platform
