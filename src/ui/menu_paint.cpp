// Drawing steps of the menu bar on the graphics kit. Each step draws in the
// toolkit's normal colours with a solid pattern in replace mode, the screen
// font and no clip, and leaves the kit's drawing state as it found it.
#include "ui/menu_paint.h"

#include <cstddef>
#include <new>

#include "gfx/kit.h"
#include "ui/toolkit.h"

namespace kadenzo::ui::menu_paint {
namespace {

constexpr std::size_t kMaxSaveBytes = 65535;

// Puts the toolkit's drawing state on the kit for one step and restores the
// caller's afterwards.
class Drawing {
public:
    explicit Drawing(Toolkit& tk)
        : kit_(tk.kit), pen_(kit_.pen()), back_(kit_.back()), pattern_(kit_.pattern()),
          mode_(kit_.transfer_mode()), font_(kit_.font()), clip_(kit_.clip_device()) {
        // A clip a page left behind must not cut into the bar or a pull-down.
        kit_.reset_clip();
        kit_.set_pen(tk.color_foreground);
        kit_.set_back(tk.color_background);
        kit_.set_pattern(gfx::PATTERN_SOLID);
        kit_.set_transfer_mode(gfx::TRANSFER_REPLACE);
        if (tk.ui_font) kit_.set_font(tk.ui_font);
    }
    ~Drawing() {
        kit_.set_pen(pen_);
        kit_.set_back(back_);
        kit_.set_pattern(pattern_);
        kit_.set_transfer_mode(mode_);
        kit_.set_font(font_);
        kit_.set_clip_device(clip_);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    gfx::Kit& kit() { return kit_; }

private:
    gfx::Kit& kit_;
    int pen_, back_, pattern_, mode_;
    const gfx::Font* font_;
    gfx::DeviceRect clip_;
};

}  // namespace

void frame_box(Toolkit& tk, const gfx::Rect& r, int n) {
    Drawing d(tk);
    for (int i = 0; i < n; ++i) {
        const gfx::Rect f = r.shrunk(i);
        if (f.empty()) break;
        d.kit().frame_rect(f);
    }
}

void invert_inside(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    d.kit().invert_rect(r.inside());
}

void grey_inside(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    // Mode 5 turns the pattern's set bits into the background colour, mode 7
    // its clear bits; either way half the pixels fade into the background.
    d.kit().set_transfer_mode(tk.color_background != 0 ? gfx::TRANSFER_MASK_SET : gfx::TRANSFER_MASK_CLEAR);
    d.kit().fill_rect(r.inside(), gfx::PATTERN_HALFTONE);
}

void erase_rect(Toolkit& tk, const gfx::Rect& r) {
    Drawing d(tk);
    d.kit().erase_rect(r);
}

void line(Toolkit& tk, int x1, int y1, int x2, int y2) {
    Drawing d(tk);
    d.kit().line(x1, y1, x2, y2);
}

void draw_text(Toolkit& tk, int x, int y, std::string_view s) {
    Drawing d(tk);
    d.kit().draw_string(x, y, s);
}

void draw_text_centred(Toolkit& tk, int x, int y, std::string_view s) {
    Drawing d(tk);
    d.kit().draw_string(x, y, s, gfx::HAlign::centre, gfx::VAlign::middle);
}

bool save_under(Toolkit& tk, const gfx::Rect& r, std::vector<uint8_t>& saved, int n) {
    saved.clear();
    const std::size_t size = tk.kit.save_size(r);
    bool kept = false;
    if (size >= 1 && size <= kMaxSaveBytes) {
        try {
            saved.resize(size);
            kept = tk.kit.save_rect(r, saved);
        } catch (const std::bad_alloc&) {
            kept = false;  // no copy: the page redraws the area on close
        }
        if (!kept) std::vector<uint8_t>().swap(saved);
    }
    erase_rect(tk, r);
    frame_box(tk, r, n);
    return kept;
}

void restore_under(Toolkit& tk, const gfx::Rect& r, const std::vector<uint8_t>& saved) {
    Drawing d(tk);
    d.kit().restore_rect(r, saved);
}

}  // namespace kadenzo::ui::menu_paint
