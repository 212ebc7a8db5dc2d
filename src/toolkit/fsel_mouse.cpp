// One mouse press on the file selector: held arrows scroll, the track pages,
// a directory row changes directory, a file row picks (a second click on the
// picked file confirms it).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "toolkit/draw.h"
#include "toolkit/fsel.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

using Clock = std::chrono::steady_clock;

bool can_scroll(const FselState& fs, int part) {
    if (part == FSEL_UP) return fs.first_entry > 0;
    if (part == FSEL_DOWN) return fs.first_entry < fs.count() - kFselRows;
    return false;
}

// A press on the track above the thumb moves 7 entries up, below it 7 down.
void page_track(Toolkit& tk, int press_y) {
    FselState& fs = tk.fsel;
    if (fs.count() <= kFselRows) return;
    const gfx::Rect thumb = fsel_thumb(tk);
    if (press_y > thumb.y2) fs.first_entry -= 7;
    else if (press_y < thumb.y1) fs.first_entry += 7;
    else return;
    clamp(fs.first_entry, 0, fs.count() - kFselRows);
    fsel_draw_thumb(tk);
    fsel_draw_rows(tk);
}

bool readable_here() {
    DIR* d = ::opendir(".");
    if (!d) return false;
    ::closedir(d);
    return true;
}

// A directory that cannot be entered or read leaves the previous one
// current and sets the critical-error word to 2 for the dialog to report.
void change_directory(Toolkit& tk, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path previous = std::filesystem::current_path(ec);
    const bool entered = ::chdir(name.c_str()) == 0;
    if (!entered || !readable_here()) {
        fsel_read_failed(tk);
        if (entered && !previous.empty()) std::filesystem::current_path(previous, ec);
    }
    fsel_list(tk);
}

void pick_file(Toolkit& tk, const std::string& name, int& confirm) {
    FselState& fs = tk.fsel;
    const std::string_view current(fs.name.data(), ::strnlen(fs.name.data(), fs.name.size()));
    if (current == name) {
        confirm = 1;  // the file was picked already: a second click confirms
        return;
    }
    // A name is picked whole or not at all.
    if (name.size() + 1 > fs.name.size()) return;
    std::fill(fs.name.begin(), fs.name.end(), '\0');
    std::copy(name.begin(), name.end(), fs.name.begin());
    if (fs.has_name_field) draw_field(tk, fs.name_field, name);
}

void press_row(Toolkit& tk, int row, int& confirm) {
    const FselState& fs = tk.fsel;
    const int e = fs.first_entry + row;
    if (e >= fs.count()) return;
    const FselEntry entry = fs.entries[e];  // the listing is remade on a change of directory
    if (entry.attributes == FSEL_DIRECTORY) change_directory(tk, entry.name);
    else pick_file(tk, entry.name, confirm);
}

gfx::Rect arrow_rect(const Toolkit& tk, int part) {
    const FselGeometry g = fsel_geometry(tk.fsel.x, tk.fsel.y);
    return part == FSEL_UP ? g.up : g.down;
}

}  // namespace

int fsel_mouse(Toolkit& tk, int& confirm) {
    confirm = 0;
    int pressed = -1;
    int press_y = 0;
    bool highlighted = false;
    Clock::time_point due = Clock::now();
    for (bool first = true;; first = false) {
        tick(tk);
        const int buttons = read_mouse(tk);
        const int part = fsel_part(tk, tk.mouse_x, tk.mouse_y);
        if (first) {
            pressed = part;
            press_y = tk.mouse_y;
        }
        const bool arrow = pressed == FSEL_UP || pressed == FSEL_DOWN;
        if (arrow && part == pressed && can_scroll(tk.fsel, pressed) && Clock::now() >= due) {
            if (!highlighted) invert_inside(tk, arrow_rect(tk, pressed));
            highlighted = true;
            fsel_scroll(tk, pressed == FSEL_DOWN);
            due = Clock::now() + std::chrono::milliseconds(tk.scroll_repeat_ms);
        }
        // A window closed or a script ended counts as a release.
        if (!(buttons & platform::BUTTON_LEFT) || quit_requested(tk)) break;
        int sleep_ms = kIdleWaitMs;
        if (arrow) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            sleep_ms = static_cast<int>(std::clamp<long long>(left, 1, kIdleWaitMs));
        }
        idle(tk, sleep_ms);
    }
    if (highlighted) invert_inside(tk, arrow_rect(tk, pressed));
    if (pressed < 0) return 4;
    if (pressed == FSEL_TRACK) page_track(tk, press_y);
    else if (pressed < kFselRows) press_row(tk, pressed, confirm);
    return -1;
}

}  // namespace kadenzo::ui
