// The toolkit's program-lifetime state: the input words every mouse read and
// key poll refresh, the colour words, the fonts, the one dialog record, the
// page's clickable areas and the menu bar, and the way back to the page that
// is current (its redraw). Built once by main, passed by reference. What it
// needs of the program comes through its host.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/platform.h"
#include "toolkit/busy.h"
#include "toolkit/dialog_records.h"
#include "toolkit/fsel_state.h"
#include "toolkit/host.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::ui {

// What a page's redraw is asked to refresh: a rectangle or none, and flags
// whose meaning is the page's own (-1 = everything).
using PageRedraw = std::function<void(const gfx::Rect* rect, int flags)>;

struct Toolkit {
    Toolkit(Host& host, gfx::Kit& kit, platform::Platform& platform)
        : host(host), kit(kit), platform(platform), page_redraw(static_cast<std::size_t>(host.page_count())) {}
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    Host& host;
    gfx::Kit& kit;
    platform::Platform& platform;

    // Input words, refreshed by every mouse read and by poll_key.
    int mouse_x = 0;        // logical
    int mouse_y = 0;
    int mouse_buttons = 0;  // 4 left, 2 middle, 1 right
    int extended_key = 0;   // 1 when the last key was an extended key
    int key_code = 0;       // ASCII, or the scan code of an extended key; 0 once consumed

    // Colour words: pen and background of normal drawing, and the pages'
    // alternative background.
    int color_foreground = -1;
    int color_background = 0;
    int color_third = 0;

    // The two fonts (title and user interface), loaded at start-up.
    const gfx::Font* title_font = nullptr;
    const gfx::Font* ui_font = nullptr;

    // 1 when a directory could not be read, 2 once the file selector has
    // reported it; the file dialogs test for 2 and reset it. The host keeps
    // the word, so the selector and the file dialogs see the same.
    int16_t& critical_error = host.critical_error();

    // The redraw of each page, indexed by page number; the current page is
    // host.current_page().
    std::vector<PageRedraw> page_redraw;
    MenuBar mbar;  // the menu bar of the current page

    // --- Dialogs, clickable areas, entry controls, file selector ---
    // The colours the toolkit draws with now: the colour words (normal) or
    // their complements (reversed); applied to the kit before every call.
    int pen_word = -1;
    int back_word = 0;
    // The pointer in device pixels at the last mouse read, for the pages that
    // work at device precision.
    int mouse_device_x = 0;
    int mouse_device_y = 0;
    Dbox dbox;
    Sbox sbox;
    double numbox_result = 0;  // numbox overwrites it on every call
    FselState fsel;
    // Pace of a held scroll arrow: one row every so many milliseconds.
    int scroll_repeat_ms = 40;
    // A button shown pressed (inverted) for a moment: its rectangle, the
    // page it was drawn on, and when it comes back (steady clock); none when
    // flash_page is -1. The idle loop brings it back, so nothing sleeps.
    gfx::Rect flash_rect{};
    int flash_page = -1;
    int64_t flash_until_ns = 0;
    // The busy indicator long jobs show (busy.h); the program gives it its timer.
    BusyIndicator busy;
    // Where the shipped drum kits are kept (the settings folder): "Load Drum
    // Kit" opens there when the current directory holds no kit.
    std::filesystem::path kit_folder;
};

}  // namespace kadenzo::ui
