// Tracking a press on the menu bar: playback stops, the page's enablement
// rules run, the menu under the pointer opens and follows the pointer across
// titles and entries until the button is released, and the choice is left in
// the record for the page.
#include <algorithm>

#include "ui/draw.h"
#include "ui/input.h"
#include "ui/menu_bar.h"
#include "ui/menu_rules.h"
#include "ui/toolkit.h"

namespace kadenzo::ui {
namespace {

// How long one pass sleeps when nothing happens; input and the clock's
// wake-up end the sleep early.
constexpr int kTrackWaitMs = 20;

bool selectable(uint8_t status) { return (status & MENU_ENABLED) && !(status & MENU_SEPARATOR); }

void draw_entry(Toolkit& tk, const gfx::Rect& r, const std::string& label, uint8_t status) {
    if (status & MENU_SEPARATOR) {
        draw_line(tk, r.x1, r.y1 + 8, r.x2, r.y1 + 8);
        return;
    }
    draw_text(tk, r.x1 + 16, r.y1 + 4, label);
    if (status & MENU_CHECKED) draw_text(tk, r.x1 + 4, r.y1 + 4, std::string_view(&kCheckMarkChar, 1));
    if (!(status & MENU_ENABLED)) grey_inside(tk, r);
}

void open_menu(Toolkit& tk, int m) {
    MenuBar& mb = tk.mbar;
    const OverPage over(tk);
    invert_inside(tk, mb.br[m]);
    mb.drop = menu_drop_rect(mb, m);
    save_under(tk, mb.drop, mb.saved, 2);
    mb.has_saved = !mb.saved.empty();
    const Menu& menu = mb.menu[m];
    for (int j = 0; j < menu.item_count; ++j) draw_entry(tk, menu.br[j], menu.labels[j], menu.status[j]);
}

void close_menu(Toolkit& tk, int m) {
    MenuBar& mb = tk.mbar;
    if (mb.has_saved) {
        const OverPage over(tk);
        restore_under(tk, mb.drop, mb.saved);
    } else {
        // The page redraws in its own drawing state.
        const auto& redraw = tk.page_redraw[std::clamp<int>(tk.ctx.settings.current_page, 0, kPageCount - 1)];
        if (redraw) redraw(&mb.drop, 0);
    }
    std::vector<uint8_t>().swap(mb.saved);
    mb.has_saved = false;
    const OverPage over(tk);
    invert_inside(tk, mb.br[m]);
}

// Moves the highlight of the open menu from one entry to another (-1 none).
void move_highlight(Toolkit& tk, const Menu& menu, int from, int to) {
    const OverPage over(tk);
    if (from >= 0) invert_inside(tk, menu.br[from]);
    if (to >= 0) invert_inside(tk, menu.br[to]);
}

// Follows the pointer while the button is held; returns the entry
// highlighted at release (-1 none) and leaves `open` at the open menu.
int follow_pointer(Toolkit& tk, int& open) {
    MenuBar& mb = tk.mbar;
    int highlighted = -1;
    for (;;) {
        idle(tk, kTrackWaitMs);
        read_mouse(tk);
        // A run whose input has ended (its script is over) lets go of the button.
        const bool released = tk.mouse_buttons == 0 || quit_requested(tk);
        const int title = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
        if (!released && title >= 0 && title != open) {
            close_menu(tk, open);
            open = title;
            open_menu(tk, open);
            highlighted = -1;
        }
        const int under = menu_entry_at(mb, open, tk.mouse_x, tk.mouse_y);
        const int wanted = under >= 0 && selectable(mb.menu[open].status[under]) ? under : -1;
        if (wanted != highlighted) {
            move_highlight(tk, mb.menu[open], highlighted, wanted);
            highlighted = wanted;
        }
        // The entry under the pointer where the button came up is the choice.
        if (released) return highlighted;
    }
}

}  // namespace

void mbar_track(Toolkit& tk) {
    MenuBar& mb = tk.mbar;
    mb.chosen_menu = -1;
    mb.chosen_item = -1;
    if (mb.count == 0 || tk.mouse_buttons == 0) return;
    int open = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
    if (open < 0) return;

    // Menus never run with playback active.
    if (tk.ctx.rt.playing) tk.ctx.hooks.stop_playback(tk.ctx);
    apply_menu_rules(tk.ctx, mb);
    open_menu(tk, open);

    const int highlighted = follow_pointer(tk, open);
    if (highlighted >= 0) {
        mb.chosen_menu = open;
        mb.chosen_item = highlighted;
        // The mark flips before the page acts, so the page reads the new state.
        if (mb.menu[open].status[highlighted] & MENU_TOGGLE)
            mbar_flip(mb, open, highlighted, MENU_CHECKED);
    } else {
        mb.chosen_menu = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
    }
    close_menu(tk, open);
    present(tk);
}

}  // namespace kadenzo::ui
