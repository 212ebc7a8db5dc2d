// The busy indicator's box, its steps and its timer.
#include "toolkit/busy.h"

#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

namespace {

// Eight entries each, matching the random() % 8 in busy_tick; progress_colors hands out the
// pattern list on a two-colour display.
constexpr std::array<int, 8> kProgressColours = {0, 5, 9, 10, 11, 12, 13, 14};
constexpr std::array<int, 8> kProgressPatterns = {1, 2, 3, 4, 5, 6, 7, 31};
const gfx::Rect kBox(275, 156, 445, 195);
const gfx::Rect kTextArea(285, 169, 432, 182);

}  // namespace

gfx::Rect busy_box() { return kBox; }

// 13 by 7 units at a 15-unit pitch: cell 0 spans x 286..299 and cell 9 spans 421..434, inside the
// box's right edge at 445.
gfx::Rect busy_cell(int i) { return gfx::Rect(286 + 15 * i, 182, 299 + 15 * i, 189); }

const std::array<int, 8>& progress_colors(bool two_colour) {
    return two_colour ? kProgressPatterns : kProgressColours;
}

void busy_show(Toolkit& tk, std::string_view text) {
    BusyIndicator& b = tk.busy;
    b.lit = {0, 0};
    save_under(tk, kBox, b.saved, 3);
    draw_text_centred(tk, (kTextArea.x1 + kTextArea.x2) / 2, (kTextArea.y1 + kTextArea.y2) / 2, text);
    // Cleared before the timer starts, so no tick left from an earlier run is drawn.
    b.ticks_due = 0;
    b.timer_running = false;
    if (b.timer.start) {
        // Runs on the timer's thread, so it only bumps the atomic count and wakes the foreground;
        // busy_poll does the drawing.
        b.timer_running = b.timer.start([&tk] {
            ++tk.busy.ticks_due;
            tk.platform.wake();
        });
    }
    b.active = true;
    present(tk);
}

void busy_poll(Toolkit& tk) {
    tick(tk);
    BusyIndicator& b = tk.busy;
    // exchange(0) takes all due ticks at once: three missed ticks still draw a single step.
    if (!b.active || b.ticks_due.exchange(0) == 0) return;
    busy_tick(tk);
    present(tk);
}

void busy_tick(Toolkit& tk) {
    BusyIndicator& b = tk.busy;
    const bool two_colour = tk.host.display_type() == 1;
    for (int& cell : b.lit) {
        erase_box(tk, busy_cell(cell));
        const int c = tk.host.random() % 8;
        // The two lit cells are drawn independently, so both may land on the same cell.
        const int n = tk.host.random() % kBusyCells;
        const int colour = progress_colors(two_colour)[c];
        // paint_box frames the cell in the foreground colour.
        if (two_colour) {
            paint_box(tk, busy_cell(n), colour, tk.color_foreground);
        } else {
            paint_box(tk, busy_cell(n), gfx::PATTERN_SOLID, colour);
        }
        cell = n;
    }
}

int busy_hide(Toolkit& tk) {
    BusyIndicator& b = tk.busy;
    if (b.active) {
        if (b.timer_running && b.timer.stop) b.timer.stop();
        b.timer_running = false;
        b.active = false;
    }
    // Nothing saved, also when busy_show never ran: the caller redraws.
    if (b.saved.empty()) return 1;
    restore_under(tk, kBox, b.saved);
    b.saved.clear();
    b.saved.shrink_to_fit();
    return 0;
}

}  // namespace kadenzo::ui
