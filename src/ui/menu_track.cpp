// Tracking a press on the menu bar: playback stops, the page's enablement
// rules run, the menu under the pointer opens and follows the pointer across
// titles and entries until the button is released, and the choice is left in
// the record for the page.
#include <algorithm>

#include "gfx/kit.h"
#include "ui/menu_bar.h"
#include "ui/menu_paint.h"
#include "ui/menu_rules.h"
#include "ui/toolkit.h"

namespace kadenzo::ui {
namespace {

// How long one pass sleeps when nothing happens; input and the clock's
// wake-up end the sleep early.
constexpr int kTrackWaitMs = 20;

// Reads the pointer and buttons into the input words and moves the kit's
// pointer with the mouse.
void read_pointer(Toolkit& tk) {
    const platform::MouseState m = tk.platform.mouse();
    tk.kit.pointer().x = m.x;
    tk.kit.pointer().y = m.y;
    tk.mouse_x = tk.kit.to_logical_x(m.x);
    tk.mouse_y = tk.kit.to_logical_y(m.y);
    tk.mouse_buttons = m.buttons;
}

bool selectable(uint8_t status) { return (status & MENU_ENABLED) && !(status & MENU_SEPARATOR); }

void draw_entry(Toolkit& tk, const gfx::Rect& r, const std::string& label, uint8_t status) {
    if (status & MENU_SEPARATOR) {
        menu_paint::line(tk, r.x1, r.y1 + 8, r.x2, r.y1 + 8);
        return;
    }
    menu_paint::draw_text(tk, r.x1 + 16, r.y1 + 4, label);
    if (status & MENU_CHECKED) menu_paint::draw_text(tk, r.x1 + 4, r.y1 + 4, std::string_view(&kCheckMarkChar, 1));
    if (!(status & MENU_ENABLED)) menu_paint::grey_inside(tk, r);
}

void open_menu(Toolkit& tk, int m) {
    MenuBar& mb = tk.mbar;
    menu_paint::invert_inside(tk, mb.br[m]);
    mb.drop = menu_drop_rect(mb, m);
    mb.has_saved = menu_paint::save_under(tk, mb.drop, mb.saved, 2);
    const Menu& menu = mb.menu[m];
    for (int j = 0; j < menu.item_count; ++j) {
        tk.ctx.hooks.poll_tick(tk.ctx);
        draw_entry(tk, menu.br[j], menu.labels[j], menu.status[j]);
    }
}

void close_menu(Toolkit& tk, int m) {
    MenuBar& mb = tk.mbar;
    if (mb.has_saved) {
        menu_paint::restore_under(tk, mb.drop, mb.saved);
    } else {
        const auto& redraw = tk.page_redraw[std::clamp<int>(tk.ctx.settings.current_page, 0, kPageCount - 1)];
        if (redraw) redraw(&mb.drop, 0);
    }
    std::vector<uint8_t>().swap(mb.saved);
    mb.has_saved = false;
    menu_paint::invert_inside(tk, mb.br[m]);
}

// Shows what changed since the last present.
class Presenter {
public:
    explicit Presenter(Toolkit& tk) : tk_(tk) {}
    void operator()() {
        const gfx::Pointer& p = tk_.kit.pointer();
        const uint64_t generation = tk_.kit.framebuffer().generation();
        if (generation == generation_ && p.x == x_ && p.y == y_) return;
        tk_.platform.present(tk_.kit.framebuffer(), p);
        generation_ = generation;
        x_ = p.x;
        y_ = p.y;
    }

private:
    Toolkit& tk_;
    uint64_t generation_ = 0;
    int x_ = -1, y_ = -1;
};

// Follows the pointer while the button is held; returns the entry
// highlighted at release (-1 none) and leaves `open` at the open menu.
int follow_pointer(Toolkit& tk, int& open) {
    MenuBar& mb = tk.mbar;
    Presenter present(tk);
    int highlighted = -1;
    for (;;) {
        present();
        tk.platform.wait(kTrackWaitMs);
        tk.ctx.hooks.poll_tick(tk.ctx);
        read_pointer(tk);
        // A run whose input has ended (its script is over) lets go of the button.
        const bool released = tk.mouse_buttons == 0 || tk.platform.quit_requested();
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
            if (highlighted >= 0) menu_paint::invert_inside(tk, mb.menu[open].br[highlighted]);
            highlighted = wanted;
            if (highlighted >= 0) menu_paint::invert_inside(tk, mb.menu[open].br[highlighted]);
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
    if (tk.ctx.play.playing) tk.ctx.hooks.stop_playback(tk.ctx);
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
    tk.platform.present(tk.kit.framebuffer(), tk.kit.pointer());
}

}  // namespace kadenzo::ui
