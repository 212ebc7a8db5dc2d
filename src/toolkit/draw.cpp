// The toolkit's drawing operations. Text goes through device coordinates so
// that centring is exact on every device size.
#include "toolkit/draw.h"

#include <algorithm>
#include <new>

#include "gfx/patterns.h"
#include "gfx/raster.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

// Puts the toolkit's pen and back words, a solid pattern and replace mode into the kit, and the ui
// font when one is set; other kit state is left as found.
void apply(Toolkit& tk) {
    gfx::Kit& kit = tk.kit;
    kit.set_pen(tk.pen_word);
    kit.set_back(tk.back_word);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
    if (tk.ui_font) kit.set_font(tk.ui_font);
}

// Brackets one drawing operation: the pointer hidden, the tick polled before
// and after, and the toolkit's colours put back into the kit, since a tick
// may draw (the play marker) with colours of its own.
class Drawing {
public:
    // The tick runs before the pointer is hidden and again after it is shown, so playback is
    // served on both sides of every operation.
    explicit Drawing(Toolkit& tk, bool hide_pointer = true) : tk_(tk), hide_(hide_pointer) {
        tick(tk_);
        if (hide_) tk_.kit.hide_pointer();
        apply(tk_);
    }
    ~Drawing() {
        if (hide_) tk_.kit.show_pointer();
        tick(tk_);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    // Between two kit calls.
    void step() {
        // apply runs again because the tick just run may have changed the kit's colours.
        tick(tk_);
        apply(tk_);
    }

private:
    Toolkit& tk_;
    bool hide_;
};

// Keeps drawing inside a rectangle for its lifetime.
class ClipTo {
public:
    ClipTo(gfx::Kit& kit, const gfx::Rect& r) : kit_(kit), old_(kit.clip_device()) {
        // Intersected with the clip in force, so nested clips only narrow it; the destructor puts
        // the old one back.
        kit.set_clip_device(gfx::intersect(kit.to_device(r), old_));
    }
    ~ClipTo() { kit_.set_clip_device(old_); }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    gfx::Kit& kit_;
    gfx::DeviceRect old_;
};

// The top row of a character cell centred vertically in r (device rows).
int cell_top(const gfx::Kit& kit, const gfx::Rect& r) {
    const gfx::DeviceRect d = kit.to_device(r);
    const int h = kit.font() ? kit.font()->height : 0;
    // Splits the spare rows evenly: a 20-row rectangle and a 14-row font give d.y1 + 3; with no
    // font a zero-height cell is centred.
    return d.y1 + (d.height() - h) / 2;
}

// Baseline row for text whose cell starts at row top.
int baseline_from_top(const gfx::Kit& kit, int top) {
    const gfx::Font* f = kit.font();
    // The last row of the cell less the descent: height 14 and descent 3 give top + 10.
    return f ? top + f->height - 1 - f->descent : top;
}

void text_in(Toolkit& tk, const gfx::Rect& r, int device_left, std::string_view s) {
    gfx::Kit& kit = tk.kit;
    // Clipped to the inside, so a text wider than the rectangle is cut before the frame.
    const ClipTo clip(kit, r.inside());
    kit.draw_string_device(device_left, baseline_from_top(kit, cell_top(kit, r)), s);
}

}  // namespace

void use_normal_colours(Toolkit& tk) {
    tk.pen_word = tk.color_foreground;
    tk.back_word = tk.color_background;
}

void use_reversed_colours(Toolkit& tk) {
    // Bitwise complements of the colours, not a swap of pen and back.
    tk.pen_word = ~tk.color_foreground;
    tk.back_word = ~tk.color_background;
}

// Only the pen is compared: dbox_draw's title band, with the background colour as pen, counts as
// reversed while it lasts unless the two colours are equal.
bool colours_reversed(const Toolkit& tk) { return tk.pen_word != tk.color_foreground; }

OverPage::OverPage(Toolkit& tk)
    : tk_(tk), pen_(tk.kit.pen()), back_(tk.kit.back()), pattern_(tk.kit.pattern()),
      mode_(tk.kit.transfer_mode()), font_(tk.kit.font()), clip_(tk.kit.clip_device()),
      pen_word_(tk.pen_word), back_word_(tk.back_word) {
    // The page's clip is dropped so an overlay can draw anywhere; the destructor restores it with
    // the kit's colours, pattern, mode and font and the toolkit's words.
    tk.kit.reset_clip();
    use_normal_colours(tk);
}

OverPage::~OverPage() {
    gfx::Kit& kit = tk_.kit;
    kit.set_pen(pen_);
    kit.set_back(back_);
    kit.set_pattern(pattern_);
    kit.set_transfer_mode(mode_);
    kit.set_font(font_);
    kit.set_clip_device(clip_);
    tk_.pen_word = pen_word_;
    tk_.back_word = back_word_;
}

void frame_box(Toolkit& tk, const gfx::Rect& r, int n) {
    Drawing d(tk);
    // Each frame sits one unit inside the last: n = 3 frames r, r.shrunk(1) and r.shrunk(2), with
    // a tick between them.
    for (int i = 0; i < n; ++i) {
        if (i > 0) d.step();
        tk.kit.frame_rect(r.shrunk(i));
    }
}

void invert_inside(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    tk.kit.invert_rect(r.inside());
}

void fill_inside(Toolkit& tk, const gfx::Rect& r, int pattern) {
    Drawing d(tk);
    tk.kit.fill_rect(r.inside(), pattern);
}

void paint_box(Toolkit& tk, const gfx::Rect& r, int pattern, int colour) {
    Drawing d(tk);
    // The fill takes colour as pen; the frame then goes back to the foreground colour.
    tk.kit.set_pen(colour);
    tk.kit.fill_rect(r, pattern);
    d.step();
    tk.kit.set_pen(tk.color_foreground);
    tk.kit.frame_rect(r);
}

void erase_inside(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    tk.kit.erase_rect(r.inside());
}

void erase_box(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    tk.kit.erase_rect(r);
}

void grey_inside(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    kit.set_pattern(gfx::PATTERN_HALFTONE);
    // A halftone mask that sets or clears bits depending on whether the background colour is
    // nonzero.
    kit.set_transfer_mode(tk.color_background != 0 ? gfx::TRANSFER_MASK_SET : gfx::TRANSFER_MASK_CLEAR);
    kit.paint_rect(r.inside());
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
}

void option_button(Toolkit& tk, const gfx::Rect& r, int on) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    // At most 4 and at most half of each side: a 12 by 6 button gets radius 3.
    const int radius = std::min({4, r.width() / 2, r.height() / 2});
    kit.erase_rect(r);
    d.step();
    kit.frame_round_rect(r, radius, radius);
    if (!on) return;
    d.step();
    // The mark takes the pen colour: an all-bits colour would vanish on a
    // screen whose background is colour 15.
    const gfx::Rect mark(r.x1 + 3, r.y1 + 2, r.x2 - 3, r.y2 - 2);
    // Inset 3 units across and 2 up and down, its corners one unit less round than the frame.
    kit.paint_round_rect(mark, std::max(radius - 1, 0), std::max(radius - 1, 0));
}

// Outside any Drawing bracket: no tick, the pointer left as it is, and the caller's pen, back and
// mode replaced.
void paint_device(gfx::Kit& kit, const gfx::DeviceRect& r, int colour, int pattern, int back) {
    kit.set_pen(colour);
    kit.set_back(back);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
    kit.fill_device(r, pattern);
}

void paint_logical(gfx::Kit& kit, const gfx::Rect& r, int colour) { paint_device(kit, kit.to_device(r), colour); }

void draw_line(Toolkit& tk, int x1, int y1, int x2, int y2) {
    Drawing d(tk);
    tk.kit.line(x1, y1, x2, y2);
}

void draw_text(Toolkit& tk, int x, int y, std::string_view s) {
    Drawing d(tk);
    tk.kit.draw_string(x, y, s);
}

void draw_text_centred(Toolkit& tk, int x, int y, std::string_view s) {
    Drawing d(tk);
    tk.kit.draw_string(x, y, s, gfx::HAlign::centre, gfx::VAlign::middle);
}

void draw_text_shown(Toolkit& tk, int x, int y, std::string_view s) {
    // The pointer is not hidden; the tick still runs on both sides.
    Drawing d(tk, false);
    tk.kit.draw_string(x, y, s);
}

void draw_label(Toolkit& tk, const gfx::Rect& r, std::string_view s) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    kit.erase_rect(r.inside());
    d.step();
    const gfx::DeviceRect dr = kit.to_device(r);
    // Centred in device units: a 100-unit rectangle and a 40-unit string start 30 units in from
    // dr.x1.
    text_in(tk, r, dr.x1 + (dr.width() - kit.string_width_device(s)) / 2, s);
}

void draw_field(Toolkit& tk, const gfx::Rect& r, std::string_view s) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    kit.erase_rect(r.inside());
    d.step();
    // Indented by the width of one space.
    text_in(tk, r, kit.to_device(r).x1 + kit.string_width_device(" "), s);
}

void draw_text_cursor(Toolkit& tk, const gfx::Rect& r, int x, bool on) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    const ClipTo clip(kit, r.inside());
    const gfx::DeviceRect inside = kit.to_device(r.inside());
    // Clamped so the bar stays inside the rectangle even for an x beyond it.
    const int left = std::clamp(kit.to_device_x(x), inside.x1, inside.x2);
    const int top = cell_top(kit, r);
    const int h = kit.font() ? kit.font()->height : 0;
    const gfx::DeviceRect bar{left, top, left, top + h - 1};
    if (on) kit.fill_device(bar, 1);
    else kit.erase_device(bar);
}

void draw_cell_text(Toolkit& tk, const gfx::Rect& r, int x, std::string_view s) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    const ClipTo clip(kit, r.inside());
    const int left = kit.to_device_x(x);
    const int top = cell_top(kit, r);
    const int h = kit.font() ? kit.font()->height : 0;
    // Only the string's own width is erased, so text to its right in the rectangle stays.
    kit.erase_device(gfx::DeviceRect{left, top, left + kit.string_width_device(s) - 1, top + h - 1});
    d.step();
    kit.draw_string_device(left, baseline_from_top(kit, top), s);
}

void save_under(Toolkit& tk, const gfx::Rect& r, std::vector<uint8_t>& out, int n) {
    // A button still shown pressed comes back first, so the saved picture
    // does not keep it pressed.
    settle_flash(tk, true);
    out.clear();
    {
        Drawing d(tk);
        const std::size_t size = tk.kit.save_size(r);
        // A size of zero or above kMaxSaveBytes takes no copy; out stays empty and the caller
        // redraws on close.
        if (size >= 1 && size <= kMaxSaveBytes) {
            try {
                out.assign(size, 0);
                // A failed save also leaves out empty.
                if (!tk.kit.save_rect(r, out)) out.clear();
            } catch (const std::bad_alloc&) {
                out.clear();  // no copy: the page redraws the area on close
            }
        }
        d.step();
        // The area is erased whether or not a copy was taken.
        tk.kit.erase_rect(r);
    }
    // Framed after the bracket above closes, inside frame_box's own.
    frame_box(tk, r, n);
}

void restore_under(Toolkit& tk, const gfx::Rect& r, const std::vector<uint8_t>& saved) {
    Drawing d(tk);
    tk.kit.restore_rect(r, saved);
}

void clear_screen(Toolkit& tk) {
    Drawing d(tk);
    tk.kit.erase_rect(gfx::full_screen());
}

void scroll_area(Toolkit& tk, const gfx::Rect& r, int dx, int dy) {
    Drawing d(tk);
    tk.kit.scroll_rect(r, dx, dy);
}

void draw_arrow(Toolkit& tk, const gfx::Rect& r, Arrow direction) {
    Drawing d(tk);
    gfx::Kit& kit = tk.kit;
    const gfx::DeviceRect box = kit.to_device(r.inside());
    // An empty inside draws nothing.
    if (box.empty()) return;
    // A triangle of horizontal or vertical spans, its base half the box.
    const bool vertical = direction == Arrow::up || direction == Arrow::down;
    const int across = vertical ? box.width() : box.height();
    const int along = vertical ? box.height() : box.width();
    // A 12 by 9 box and an up arrow give half = min(4, 4) = 4: spans 1, 3, 5 and 7 wide at offsets
    // -2 to 1 from the centre.
    const int half = std::max(1, std::min(across / 3, along / 2));
    const int cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    for (int i = 0; i < half; ++i) {
        // i = 0 is the tip; each step widens by one pixel each side.
        const int offset = i - half / 2;
        switch (direction) {
        case Arrow::up: kit.paint_device({cx - i, cy + offset, cx + i, cy + offset}); break;
        case Arrow::down: kit.paint_device({cx - i, cy - offset, cx + i, cy - offset}); break;
        case Arrow::left: kit.paint_device({cx + offset, cy - i, cx + offset, cy + i}); break;
        case Arrow::right: kit.paint_device({cx - offset, cy - i, cx - offset, cy + i}); break;
        }
    }
}

int text_width(Toolkit& tk, std::string_view s) {
    // Sets the ui font first so widths match what draw_text uses, and leaves it set.
    if (tk.ui_font) tk.kit.set_font(tk.ui_font);
    return tk.kit.string_width(s);
}

}  // namespace kadenzo::ui
