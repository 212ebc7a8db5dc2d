// Tracking a press on the menu bar: playback stops, the page's enablement
// rules run, the menu under the pointer opens and follows the pointer across
// titles and entries until the button is released, and the choice is left in
// the record for the page. A click on a title (released where it was
// pressed) leaves its menu open, as on any desktop: the pointer highlights,
// a click chooses, the arrow keys move, Enter chooses, and Esc or a click
// elsewhere closes it.
#include "shell/menu_track.h"

#include <algorithm>

#include "platform/keys.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_rules.h"
#include "shell/program_toolkit.h"

namespace kadenzo::ui {
namespace {

// How long one pass sleeps when nothing happens; input and the clock's
// wake-up end the sleep early.
constexpr int kTrackWaitMs = 20;

bool selectable(uint8_t status) { return (status & MENU_ENABLED) && !(status & MENU_SEPARATOR); }

void draw_entry(ProgramToolkit& tk, const gfx::Rect& r, const std::string& label, uint8_t status) {
    if (status & MENU_SEPARATOR) {
        draw_line(tk, r.x1, r.y1 + 8, r.x2, r.y1 + 8);
        return;
    }
    draw_text(tk, r.x1 + 16, r.y1 + 4, label);
    if (status & MENU_CHECKED) draw_text(tk, r.x1 + 4, r.y1 + 4, std::string_view(&kCheckMarkChar, 1));
    if (!(status & MENU_ENABLED)) grey_inside(tk, r);
}

void open_menu(ProgramToolkit& tk, int m) {
    MenuBar& mb = tk.mbar;
    const OverPage over(tk);
    invert_inside(tk, mb.br[m]);
    mb.drop = menu_drop_rect(mb, m);
    save_under(tk, mb.drop, mb.saved, 2);
    mb.has_saved = !mb.saved.empty();
    const Menu& menu = mb.menu[m];
    for (int j = 0; j < menu.item_count; ++j) draw_entry(tk, menu.br[j], menu.labels[j], menu.status[j]);
}

void close_menu(ProgramToolkit& tk, int m) {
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
void move_highlight(ProgramToolkit& tk, const Menu& menu, int from, int to) {
    const OverPage over(tk);
    if (from >= 0) invert_inside(tk, menu.br[from]);
    if (to >= 0) invert_inside(tk, menu.br[to]);
}

// Follows the pointer while the button is held; returns the entry
// highlighted at release (-1 none) and leaves `open` at the open menu.
int follow_pointer(ProgramToolkit& tk, int& open) {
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

// The next selectable entry from `from` in direction `step` (+1 down, -1
// up), wrapping around; -1 when the menu has none.
int next_selectable(const Menu& menu, int from, int step) {
    int j = from < 0 ? (step > 0 ? -1 : menu.item_count) : from;
    for (int n = 0; n < menu.item_count; ++n) {
        j = (j + step + menu.item_count) % menu.item_count;
        if (selectable(menu.status[j])) return j;
    }
    return -1;
}

void switch_menu(ProgramToolkit& tk, int& open, int to, int& highlighted) {
    if (to == open) return;
    close_menu(tk, open);
    open = to;
    open_menu(tk, open);
    highlighted = -1;
}

// A key while the menu stays open: true when it ends the menu, with
// `highlighted` the choice (-1 none).
bool menu_key(ProgramToolkit& tk, int& open, int& highlighted) {
    MenuBar& mb = tk.mbar;
    const Menu& menu = mb.menu[open];
    if (tk.extended_key == 0) {
        if (tk.key_code == platform::KEY_ESCAPE) highlighted = -1;
        return tk.key_code == platform::KEY_ESCAPE || (tk.key_code == platform::KEY_ENTER && highlighted >= 0);
    }
    if (tk.key_code == platform::SCAN_UP || tk.key_code == platform::SCAN_DOWN) {
        const int to = next_selectable(menu, highlighted, tk.key_code == platform::SCAN_DOWN ? 1 : -1);
        move_highlight(tk, menu, highlighted, to);
        highlighted = to;
    } else if (tk.key_code == platform::SCAN_LEFT || tk.key_code == platform::SCAN_RIGHT) {
        const int step = tk.key_code == platform::SCAN_RIGHT ? 1 : mb.count - 1;
        switch_menu(tk, open, (open + step) % mb.count, highlighted);
    }
    return false;
}

// A press while the menu stays open, followed to its release: true when it
// ends the menu, with `highlighted` the choice (-1 none). A click on the open
// menu's title closes it; a click on another title opens that one.
bool menu_press(ProgramToolkit& tk, int& open, int& highlighted) {
    MenuBar& mb = tk.mbar;
    const int pressed_title = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
    const bool on_menu = menu_entry_at(mb, open, tk.mouse_x, tk.mouse_y) >= 0 || mb.drop.contains(tk.mouse_x, tk.mouse_y);
    if (pressed_title < 0 && !on_menu) {
        wait_click(tk);  // a click elsewhere closes the menu and does nothing more
        highlighted = -1;
        return true;
    }
    const int was_open = open;
    move_highlight(tk, mb.menu[open], highlighted, -1);
    highlighted = -1;
    if (pressed_title >= 0) switch_menu(tk, open, pressed_title, highlighted);
    highlighted = follow_pointer(tk, open);
    if (highlighted >= 0) return true;
    const int released_title = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
    return quit_requested(tk) || (released_title == was_open && pressed_title == was_open);
}

// Keeps the open menu open until a choice, Esc, or a click elsewhere; the
// entry chosen, -1 none.
int stay_open(ProgramToolkit& tk, int& open) {
    MenuBar& mb = tk.mbar;
    int highlighted = -1;
    int last_x = tk.mouse_x, last_y = tk.mouse_y;
    for (;;) {
        if (quit_requested(tk)) return -1;
        idle(tk, kTrackWaitMs);
        if (poll_key(tk)) {
            if (menu_key(tk, open, highlighted)) return highlighted;
            continue;
        }
        if (read_mouse(tk) != 0) {
            if (menu_press(tk, open, highlighted)) return highlighted;
            last_x = tk.mouse_x;
            last_y = tk.mouse_y;
            continue;
        }
        // The pointer leads only when it moves, so a key's highlight stays.
        if (tk.mouse_x == last_x && tk.mouse_y == last_y) continue;
        last_x = tk.mouse_x;
        last_y = tk.mouse_y;
        const int title = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
        if (title >= 0) switch_menu(tk, open, title, highlighted);
        const int under = menu_entry_at(mb, open, tk.mouse_x, tk.mouse_y);
        const int wanted = under >= 0 && selectable(mb.menu[open].status[under]) ? under : -1;
        if (under >= 0 || title >= 0) {
            move_highlight(tk, mb.menu[open], highlighted, wanted);
            highlighted = wanted;
        }
    }
}

}  // namespace

void mbar_track(ProgramToolkit& tk) {
    MenuBar& mb = tk.mbar;
    mb.chosen_menu = -1;
    mb.chosen_item = -1;
    if (mb.count == 0 || tk.mouse_buttons == 0) return;
    int open = menu_title_at(mb, tk.mouse_x, tk.mouse_y);
    if (open < 0) return;

    // Menus never run with playback active.
    if (tk.host.playing()) tk.host.stop_playback();
    apply_menu_rules(tk.ctx, mb);
    open_menu(tk, open);

    const int pressed = open;
    int highlighted = follow_pointer(tk, open);
    // A click on a title: its menu stays open.
    if (highlighted < 0 && open == pressed && menu_title_at(mb, tk.mouse_x, tk.mouse_y) == pressed &&
        !quit_requested(tk))
        highlighted = stay_open(tk, open);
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
