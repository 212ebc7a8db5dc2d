// The menu-bar record: allocating and laying out the titles and entries,
// storing labels, flipping status bits, the geometry queries and drawing the
// bar. Tracking a press is in menu_track.cpp, the pages' tables in
// menu_tables.cpp.
#include "toolkit/menu_bar.h"

#include <algorithm>
#include <new>

#include "toolkit/draw.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {
namespace {

// Sizes a table; a failure ends the program with the table's message and the
// emergency save, as every allocation failure after start-up does.
template <typename T>
void allocate(Host& host, std::vector<T>& table, int n, const char* message) {
    try {
        // assign replaces the old contents with n value-initialised elements; fatal does not
        // return, so a failed table is never used.
        table.assign(static_cast<std::size_t>(n), T{});
    } catch (const std::bad_alloc&) {
        host.fatal(message);
    }
}

// Entry rectangles are as wide as the pull-down, one pixel inside it, and
// stacked downward from just under the bar.
void layout_entries(MenuBar& mb, int m) {
    // Reads the menu's current width, so the entries are laid out again whenever mbar_item widens
    // the menu.
    const gfx::Rect drop = menu_drop_rect(mb, m);
    // Entry j spans y 310 - 15j to 325 - 15j: entry 0 is 310..325 and entry 1 is 295..310, going
    // down from the bar at 330.
    Menu& menu = mb.menu[m];
    for (int j = 0; j < menu.item_count; ++j)
        menu.br[j] = gfx::Rect(drop.x1 + 1, 310 - kEntryHeight * j, drop.x2 - 1, 325 - kEntryHeight * j);
}

bool valid_entry(const MenuBar& mb, int m, int item) {
    // Guards every status and label index: checked and enabled answer false when out of range,
    // mbar_item ends the program, and mbar_flip does nothing.
    return m >= 0 && m < mb.count && item >= 0 && item < mb.menu[m].item_count;
}

}  // namespace

bool MenuBar::checked(int m, int item) const {
    return valid_entry(*this, m, item) && (menu[m].status[item] & MENU_CHECKED) != 0;
}

bool MenuBar::enabled(int m, int item) const {
    return valid_entry(*this, m, item) && (menu[m].status[item] & MENU_ENABLED) != 0;
}

void mbar_free(MenuBar& mb) {
    mb.count = 0;
    mb.page = -1;
    // Swapping with an empty vector releases the storage as well, which clear would keep.
    std::vector<gfx::Rect>().swap(mb.br);
    std::vector<Menu>().swap(mb.menu);
    std::vector<uint8_t>().swap(mb.saved);
    mb.has_saved = false;
    // Zeroes every title byte, so titles copied in later end in a NUL without one being written.
    mb.titles = {};
    mb.bar = gfx::Rect();
    mb.drop = gfx::Rect();
}

void mbar_create(Toolkit& tk, int count, std::span<const int> item_counts,
                 std::span<const std::string_view> titles) {
    MenuBar& mb = tk.mbar;
    mbar_free(mb);
    // A negative count, more than kMaxMenus, or spans shorter than count is a program flaw and
    // ends the program.
    if (count < 0 || count > kMaxMenus || item_counts.size() < static_cast<std::size_t>(count) ||
        titles.size() < static_cast<std::size_t>(count))
        tk.host.fatal("Program Flaw: mbar_create()");
    // With no menus the bar stays freed and mbar_draw draws nothing.
    if (count == 0) return;

    allocate(tk.host, mb.br, count, "QAV: Can't calloc mbar.br");
    allocate(tk.host, mb.menu, count, "QAV: Can't calloc mbar.menu");
    int x = kBarLeft;
    for (int m = 0; m < count; ++m) {
        // At most 11 characters, so the last of the 12 bytes stays the NUL left by mbar_free.
        const std::string_view title = titles[m].substr(0, kMenuTitleSize - 1);
        std::copy(title.begin(), title.end(), mb.titles[m].begin());
        // Each title takes 8 pixels a character plus 32: "File" starting at x 4 ends at 68, where
        // the next title begins, so neighbours share an edge.
        const int right = x + 8 * static_cast<int>(title.size()) + 32;
        mb.br[m] = gfx::Rect(x, kBarBottom, right, kBarTop);
        x = right;

        Menu& menu = mb.menu[m];
        // A negative entry count becomes 0, and such a menu gets no tables.
        menu.item_count = std::max(item_counts[m], 0);
        if (menu.item_count > 0) {
            allocate(tk.host, menu.br, menu.item_count, "QAV: Can't calloc mbar.menu[x].br");
            allocate(tk.host, menu.labels, menu.item_count, "QAV: Can't calloc mbar.menu[x].labels");
            allocate(tk.host, menu.status, menu.item_count, "QAV: Can't calloc mbar.menu[x].status");
        }
    }
    // Set only after all menus are allocated; layout_entries then reads br and menu through
    // menu_drop_rect.
    mb.count = count;
    mb.bar = gfx::Rect(kBarLeft, kBarBottom, x, kBarTop);
    // width is still 0 here, so each pull-down starts 24 pixels wide until mbar_item adds labels.
    for (int m = 0; m < count; ++m) layout_entries(mb, m);
}

void mbar_item(Toolkit& tk, int m, int item, std::string_view label, uint8_t status) {
    MenuBar& mb = tk.mbar;
    if (!valid_entry(mb, m, item)) tk.host.fatal("Program Flaw: mbar_item()");
    Menu& menu = mb.menu[m];
    try {
        menu.labels[item].assign(label);
    } catch (const std::bad_alloc&) {
        tk.host.fatal("QAV: Can't calloc mbar.menu[x].labels[y]");
    }
    menu.status[item] = status;
    // width grows to the longest label plus one and never shrinks; a shorter label leaves the
    // layout alone.
    const int needed = static_cast<int>(label.size()) + 1;
    if (needed > menu.width) {
        menu.width = needed;
        layout_entries(mb, m);
    }
}

void mbar_flip(MenuBar& mb, int m, int item, uint8_t bits) {
    // XOR flips just the given bits, so a second call restores the status.
    if (valid_entry(mb, m, item)) mb.menu[m].status[item] ^= bits;
}

int menu_title_at(const MenuBar& mb, int x, int y) {
    // Titles are tried in order, so on a shared edge the lower index wins.
    for (int m = 0; m < mb.count; ++m)
        if (mb.br[m].contains(x, y)) return m;
    return -1;
}

gfx::Rect menu_drop_rect(const MenuBar& mb, int m) {
    const Menu& menu = mb.menu[m];
    int x1 = mb.br[m].x1;
    // A title at x1 600 with width 15 reaches 744, so the pull-down moves left by 25 to 575..719.
    int x2 = x1 + 8 * menu.width + 24;
    if (x2 > kScreenRight) {
        x1 -= x2 - kScreenRight;
        x2 = kScreenRight;
    }
    // The bottom drops 15 per entry: three entries give y1 276, below the lowest entry rectangle,
    // which starts at 280.
    return gfx::Rect(x1, 321 - kEntryHeight * menu.item_count, x2, kDropTop);
}

int menu_entry_at(const MenuBar& mb, int m, int x, int y) {
    if (m < 0 || m >= mb.count) return -1;
    const Menu& menu = mb.menu[m];
    for (int j = 0; j < menu.item_count; ++j)
        if (menu.br[j].contains(x, y)) return j;
    return -1;
}

void mbar_draw(Toolkit& tk) {
    const MenuBar& mb = tk.mbar;
    if (mb.count == 0) return;
    const OverPage over(tk);
    erase_box(tk, mb.bar);
    frame_box(tk, mb.bar, 1);
    for (int m = 0; m < mb.count; ++m) {
        const gfx::Rect& r = mb.br[m];
        // Each title is centred on the midpoint of its rectangle; titles are stored ending in a
        // NUL, so data() serves as a C string.
        draw_text_centred(tk, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, mb.titles[m].data());
    }
}

}  // namespace kadenzo::ui
