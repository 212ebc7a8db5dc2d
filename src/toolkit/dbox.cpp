// The dialog record and the page's clickable areas.
#include "toolkit/dbox.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

// Sizes v to count default items, a negative count giving none; on bad_alloc the message goes to
// the host's fatal.
template <typename T>
void allocate(Toolkit& tk, std::vector<T>& v, int count, const char* message) {
    try {
        v.assign(static_cast<std::size_t>(std::max(count, 0)), T{});
    } catch (const std::bad_alloc&) {
        tk.host.fatal(message);
    }
}

bool valid(int index, int count) { return index >= 0 && index < count; }

// A dialog may leave some of its buttons unused (a save has no "All"): they
// keep the empty rectangle at the corner, are not drawn and never hit, so
// nothing is drawn outside the part of the screen the dialog saved.
bool placed(const gfx::Rect& r) { return r.x1 != 0 || r.y1 != 0 || r.x2 != 0 || r.y2 != 0; }

// The lowest index wins where rectangles overlap; unplaced ones are skipped.
int lowest_hit(const Toolkit& tk, const std::vector<gfx::Rect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (placed(rects[i]) && rects[i].contains(tk.mouse_x, tk.mouse_y)) return static_cast<int>(i);
    return -1;
}

void redraw_page(Toolkit& tk, const gfx::Rect* rect, int flags) {
    const int page = tk.host.current_page();
    // A page number out of range, or a page without a registered redraw, gets nothing.
    if (page < 0 || page >= std::ssize(tk.page_redraw) || !tk.page_redraw[page]) return;
    tk.page_redraw[page](rect, flags);
}

}  // namespace

void dbox_open(Toolkit& tk, int count, int x1, int y1, int x2, int y2) {
    Dbox& db = tk.dbox;
    // Clears any earlier record first, with its saved copy.
    db = Dbox{};
    allocate(tk, db.br, count, "Out of memory: [QAV: dbox.c: br]");
    allocate(tk, db.labels, count, "Out of memory: [QAV: dbox.c: labels]");
    db.box.set(x1, y1, x2, y2);
    // Taken from the vector, so a negative count leaves zero buttons and every index then fails
    // valid().
    db.count = static_cast<int16_t>(db.br.size());
}

void dbox_button(Toolkit& tk, int index, int x1, int y1, int x2, int y2, std::string_view label) {
    Dbox& db = tk.dbox;
    if (!valid(index, db.count)) return;
    db.br[index].set(x1, y1, x2, y2);
    Label& l = db.labels[index];
    // Zero-filled, then at most 15 characters copied, so the label stays terminated: a
    // 20-character label keeps its first 15.
    l.fill(0);
    std::copy_n(label.begin(), std::min<std::size_t>(label.size(), kLabelSize - 1), l.begin());
}

void dbox_draw(Toolkit& tk, int mode, int border, const char* title) {
    Dbox& db = tk.dbox;
    // Without mode 1 there is no copy, and dbox_close then asks the page to redraw the box's area.
    if (mode == 1) save_under(tk, db.box, db.saved, border);
    if (title != nullptr) {
        // The top 17 units of the box: y2 is its upper edge.
        const gfx::Rect band(db.box.x1, db.box.y2 - 17, db.box.x2, db.box.y2);
        // The band reversed: its inside in the foreground colour, the title
        // in the background colour.
        tk.pen_word = tk.color_background;
        tk.back_word = tk.color_foreground;
        draw_label(tk, band, title);
        // Back to normal colours before the buttons are drawn.
        use_normal_colours(tk);
    }
    for (int i = 0; i < db.count; ++i) {
        if (!placed(db.br[i])) continue;
        frame_box(tk, db.br[i], 1);
        draw_label(tk, db.br[i], db.labels[i].data());
    }
}

int dbox_hit(Toolkit& tk) {
    tk.dbox.hit = static_cast<int16_t>(lowest_hit(tk, tk.dbox.br));
    return tk.dbox.hit;
}

void dbox_number(Toolkit& tk, int value, int index) {
    if (!valid(index, tk.dbox.count)) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // draw_label erases the inside first; labels[index] is left alone, so a later dbox_draw shows
    // the label again.
    draw_label(tk, tk.dbox.br[index], text);
}

void dbox_close(Toolkit& tk, int flags) {
    Dbox& db = tk.dbox;
    // Copied because the reset below clears the record.
    const gfx::Rect box = db.box;
    const bool restored = !db.saved.empty();
    if (restored) {
        // Ticks on both sides of the restore, as Drawing does for the other operations.
        tick(tk);
        tk.kit.restore_rect(box, db.saved);
        tick(tk);
    }
    db = Dbox{};  // frees the buttons, the labels and the copy
    const gfx::Rect screen = gfx::full_screen();
    // With a copy put back, the page redraws what the flags name everywhere (null rect); without
    // one, only inside the box.
    if (flags == -1) redraw_page(tk, &screen, flags);
    else redraw_page(tk, restored ? nullptr : &box, flags);
}

void sbox_open(Toolkit& tk, int count) {
    // sbox_free first, so the old areas never mix with the new ones.
    sbox_free(tk);
    allocate(tk, tk.sbox.br, count, "Out of memory: [QAV: sbox.c: br]");
    tk.sbox.count = static_cast<int16_t>(tk.sbox.br.size());
}

void sbox_free(Toolkit& tk) { tk.sbox = Sbox{}; }

void sbox_rect(Toolkit& tk, int index, int x1, int y1, int x2, int y2) {
    if (!valid(index, tk.sbox.count)) return;
    tk.sbox.br[index].set(x1, y1, x2, y2);
}

int sbox_hit(Toolkit& tk) {
    tk.sbox.hit = static_cast<int16_t>(lowest_hit(tk, tk.sbox.br));
    return tk.sbox.hit;
}

void sbox_number(Toolkit& tk, int value, int index) {
    if (!valid(index, tk.sbox.count)) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    draw_label(tk, tk.sbox.br[index], text);
}

}  // namespace kadenzo::ui
