// Marker cells and the colour and fill-pattern palettes of the dialogs.
#include "toolkit/swatches.h"

#include <string>

#include "gfx/patterns.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"

namespace kadenzo::ui {

// The cell is erased first so that switching the marker off clears a glyph drawn earlier.
void draw_marker_cell(Toolkit& tk, const gfx::Rect& r, bool on) {
    erase_box(tk, r);
    if (on) draw_label(tk, r, std::string(1, kMarkerChar));
}

void place_button_grid(Toolkit& tk, int first, int count, int columns, const gfx::Rect& first_rect, int dx, int dy) {
    for (int i = 0; i < count; ++i) {
        // For example, with columns 4, i = 5 lands in column 1, row 1: shifted dx across and dy
        // down in y.
        const int x = dx * (i % columns);
        const int y = dy * (i / columns);
        dbox_button(tk, first + i, first_rect.x1 + x, first_rect.y1 - y, first_rect.x2 + x, first_rect.y2 - y, "");
    }
}

void draw_colour_buttons(Toolkit& tk, int first) {
    for (int i = 0; i < kColourCount; ++i) paint_box(tk, tk.dbox.br[first + i], gfx::PATTERN_SOLID, i);
}

void draw_pattern_buttons(Toolkit& tk, int first) {
    for (int i = 0; i < kFillPatternCount; ++i) {
        const gfx::Rect& r = tk.dbox.br[first + i];
        // The pattern fills the inside first and the frame is drawn afterwards, so the fill never
        // covers the border.
        fill_inside(tk, r, i);
        frame_box(tk, r, 1);
    }
}

}  // namespace kadenzo::ui
