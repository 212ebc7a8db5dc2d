// The menu bar of the current page: the one `mbar` record, its layout along
// the top of the screen, and the operations that build, draw and track it.
// The pages read chosen_menu / chosen_item after mbar_track and act on them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/rect.h"

namespace kadenzo::ui {

struct Toolkit;

// Entry status bits.
inline constexpr uint8_t MENU_ENABLED = 1;
inline constexpr uint8_t MENU_SEPARATOR = 2;   // a horizontal rule; its label is empty
inline constexpr uint8_t MENU_TOGGLE = 4;      // choosing it flips the check mark
inline constexpr uint8_t MENU_CHECKED = 8;     // a check mark is shown
// The values the pages build with.
inline constexpr uint8_t MENU_DISABLED = 0;
inline constexpr uint8_t MENU_ACTION = MENU_ENABLED;
inline constexpr uint8_t MENU_ENABLED_TOGGLE = MENU_ENABLED | MENU_TOGGLE;

inline constexpr int kMaxMenus = 7;
inline constexpr int kMenuTitleSize = 12;  // 11 characters and the NUL

// Geometry of the bar and its pull-downs (logical, y up).
inline constexpr int kBarLeft = 4;
inline constexpr int kBarBottom = 330;
inline constexpr int kBarTop = 345;
inline constexpr int kEntryHeight = 15;
inline constexpr int kDropTop = 329;
inline constexpr int kScreenRight = 719;
// The glyph of the check mark in the screen font.
inline constexpr char kCheckMarkChar = 22;

struct Menu {
    int item_count = 0;
    int width = 0;                    // longest label length + 1
    std::vector<gfx::Rect> br;        // entry rectangles
    std::vector<std::string> labels;  // entry labels
    std::vector<uint8_t> status;      // entry status bits
};

struct MenuBar {
    int count = 0;         // menus, 0..7; 0 = no bar
    int page = -1;         // the page whose tables built the bar, -1 when built by hand
    int chosen_menu = -1;  // set by tracking, -1 none
    int chosen_item = -1;  // set by tracking, -1 none
    gfx::Rect bar;         // the whole bar
    gfx::Rect drop;        // the open pull-down
    std::array<std::array<char, kMenuTitleSize>, kMaxMenus> titles{};
    std::vector<gfx::Rect> br;    // title rectangles in the bar
    std::vector<uint8_t> saved;   // screen copy under the open pull-down
    bool has_saved = false;       // false when the copy could not be taken
    std::vector<Menu> menu;

    // True when a choice was made: a menu and one of its entries.
    bool chose(int m, int item) const { return chosen_menu == m && chosen_item == item; }
    bool checked(int m, int item) const;
    bool enabled(int m, int item) const;
};

// Frees the current bar, then allocates `count` menus with the given entry
// counts and titles and lays out the titles and entries.
void mbar_create(Toolkit& tk, int count, std::span<const int> item_counts,
                 std::span<const std::string_view> titles);
// Stores a copy of the label and the status of one entry; widens its menu
// when the label is longer than any before.
void mbar_item(Toolkit& tk, int m, int item, std::string_view label, uint8_t status);
// Erases and frames the bar and draws every title centred in its rectangle.
void mbar_draw(Toolkit& tk);
// Toggles the given status bits of one entry (MENU_CHECKED sets or clears a mark).
void mbar_flip(MenuBar& mb, int m, int item, uint8_t bits);
// Frees every label, table and rectangle; count becomes 0.
void mbar_free(MenuBar& mb);

// --- Geometry, also used by the tests ---
// The title under a point, -1 none (the lowest index on a shared edge).
int menu_title_at(const MenuBar& mb, int x, int y);
// The pull-down of menu m: below its title, moved left to end at x = 719
// when it would pass the screen's edge.
gfx::Rect menu_drop_rect(const MenuBar& mb, int m);
// The entry of menu m under a point, -1 none.
int menu_entry_at(const MenuBar& mb, int m, int x, int y);

}  // namespace kadenzo::ui
