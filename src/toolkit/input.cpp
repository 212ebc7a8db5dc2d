// Mouse and key words, waiting and the start and end of the graphics screen.
#include "toolkit/input.h"

#include <algorithm>
#include <chrono>

#include "platform/platform.h"
#include "toolkit/draw.h"

namespace kadenzo::ui {

namespace {

int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void tick(Toolkit& tk) { tk.host.poll_tick(); }

void present(Toolkit& tk) { tk.platform.present(tk.kit.framebuffer(), tk.kit.pointer()); }

void idle(Toolkit& tk, int timeout_ms) {
    tick(tk);
    settle_flash(tk);
    present(tk);
    if (tk.flash_page != -1) {
        // Wake in time to bring the pressed look back.
        const int64_t left_ms = (tk.flash_until_ns - steady_ns() + 999'999) / 1'000'000;
        timeout_ms = static_cast<int>(std::clamp<int64_t>(left_ms, 0, timeout_ms));
    }
    tk.platform.wait(timeout_ms);
    tick(tk);
}

void flash_pressed(Toolkit& tk, const gfx::Rect& r, int ms) {
    settle_flash(tk, true);
    invert_inside(tk, r);
    present(tk);
    tk.flash_rect = r;
    tk.flash_page = tk.host.current_page();
    tk.flash_until_ns = steady_ns() + int64_t{ms} * 1'000'000;
}

void settle_flash(Toolkit& tk, bool force) {
    if (tk.flash_page == -1 || (!force && steady_ns() < tk.flash_until_ns)) return;
    // Another page has drawn itself over the button since.
    if (tk.flash_page == tk.host.current_page()) {
        invert_inside(tk, tk.flash_rect);
        present(tk);
    }
    tk.flash_page = -1;
}

bool quit_requested(Toolkit& tk) { return tk.platform.quit_requested(); }

int read_mouse(Toolkit& tk) {
    const platform::MouseState m = tk.platform.mouse();
    tk.mouse_device_x = m.x;
    tk.mouse_device_y = m.y;
    tk.mouse_x = tk.kit.to_logical_x(m.x);
    tk.mouse_y = tk.kit.to_logical_y(m.y);
    tk.mouse_buttons = m.buttons;
    tk.kit.pointer().x = m.x;
    tk.kit.pointer().y = m.y;
    return m.buttons;
}

int poll_key(Toolkit& tk) {
    tk.key_code = 0;
    tk.extended_key = 0;
    platform::Key key;
    if (!tk.platform.poll_key(key)) return 0;
    tk.key_code = key.code;
    tk.extended_key = key.extended ? 1 : 0;
    return 1;
}

int wait_click(Toolkit& tk) {
    const int first = read_mouse(tk);
    if (first == 0) return 0;
    // Held buttons keep playback running: every pass polls the tick and
    // sleeps until the mouse changes.
    while (read_mouse(tk) != 0 && !quit_requested(tk)) idle(tk);
    return first;
}

int mouse_in(const Toolkit& tk, const gfx::Rect& r) { return r.contains(tk.mouse_x, tk.mouse_y) ? 1 : 0; }

int clamp(int& value, int low, int high) {
    int changes = 0;
    if (value < low) {
        value = low;
        ++changes;
    }
    if (value > high) {
        value = high;
        ++changes;
    }
    return changes;
}

int clamp(int16_t& value, int low, int high) {
    int v = value;
    const int changes = clamp(v, low, high);
    value = static_cast<int16_t>(v);
    return changes;
}

DevicePoint mouse_to_device(const Toolkit& tk) {
    // The last read is exact; a position a page has set since is mapped.
    if (tk.kit.to_logical_x(tk.mouse_device_x) == tk.mouse_x && tk.kit.to_logical_y(tk.mouse_device_y) == tk.mouse_y)
        return {tk.mouse_device_x, tk.mouse_device_y};
    return {tk.kit.to_device_x(tk.mouse_x), tk.kit.to_device_y(tk.mouse_y)};
}

void mouse_to_logical(Toolkit& tk, DevicePoint p) {
    tk.mouse_device_x = p.x;
    tk.mouse_device_y = p.y;
    tk.mouse_x = tk.kit.to_logical_x(p.x);
    tk.mouse_y = tk.kit.to_logical_y(p.y);
}

void toolkit_start(Toolkit& tk) {
    gfx::Pointer& pointer = tk.kit.pointer();
    pointer.shape = 0;
    // The mouse type of the command line is kept in the settings; the window
    // system needs none, and the pointer cannot leave the device picture.
    const int x = tk.kit.to_device_x(359);
    const int y = tk.kit.to_device_y(173);
    tk.platform.warp_mouse(x, y);
    mouse_to_logical(tk, {x, y});
    pointer.x = x;
    pointer.y = y;
    if (!pointer.visible()) tk.kit.show_pointer();
    use_normal_colours(tk);
    if (tk.ui_font) tk.kit.set_font(tk.ui_font);
    present(tk);
}

void graphics_off(Toolkit& tk) {
    tk.kit.hide_pointer();
    tk.kit.reset_clip();
    tk.kit.set_back(tk.color_background);
    tk.kit.erase_rect(gfx::full_screen());
    present(tk);
}

void critical_error_handler(Toolkit& tk) { tk.critical_error = 1; }

}  // namespace kadenzo::ui
