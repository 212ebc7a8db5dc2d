// Rectangles of the pattern page.
#include "pages/pattern/pattern_page_layout.h"

#include "dialogs/pattern/pattern_grid.h"
#include "toolkit/dbox.h"

namespace kadenzo::pattern {

namespace {

// Line rows step down 13 pixels from row 0 at 267..280, e.g. row 2 spans 241..254. Row r's bottom
// equals row r + 1's top, so neighbouring cells share their border.
int row_bottom(int r) { return 267 - 13 * r; }
int row_top(int r) { return 280 - 13 * r; }

}  // namespace

// Buttons sit five to a row, 24 pixels apart, each row 15 pixels lower: i = 7 is column 2, row 1,
// giving 636,299 to 660,314.
gfx::Rect pattern_button_rect(int i) {
    const int col = i % 5, row = i / 5;
    return gfx::Rect(588 + 24 * col, 314 - 15 * row, 612 + 24 * col, 329 - 15 * row);
}

// Step k's marker and swatch share one 13-pixel row, with step 0 highest at 126..139.
gfx::Rect marker_rect(int k) { return gfx::Rect(588, 126 - 13 * k, 600, 139 - 13 * k); }
gfx::Rect swatch_rect(int k) { return gfx::Rect(603, 126 - 13 * k, 652, 139 - 13 * k); }
gfx::Rect name_cell_rect(int r) { return gfx::Rect(4, row_bottom(r), 104, row_top(r)); }

// Indexed ids go to their helpers, and pattern buttons pass id straight through because
// kAreaPatternButton is 0. The value cells 77..116 and unknown ids fall to the default and get an
// empty Rect.
gfx::Rect fixed_area(int id) {
    if (id >= kAreaPatternButton && id < kAreaMarker) return pattern_button_rect(id);
    if (id >= kAreaMarker && id < kAreaSwatch) return marker_rect(id - kAreaMarker);
    if (id >= kAreaSwatch && id < kAreaCopyTo) return swatch_rect(id - kAreaSwatch);
    if (id >= kAreaNameCell && id < kAreaBallStrip) return name_cell_rect(id - kAreaNameCell);
    switch (id) {
    case kAreaCopyTo: return gfx::Rect(659, 161, 699, 174);
    case kAreaPlay: return gfx::Rect(486, 330, 566, 345);
    case kAreaTempoNumber: return gfx::Rect(667, 126, 706, 139);
    case kAreaTempoSlider: return gfx::Rect(677, 9, 696, 123);
    case kAreaNameShadow: return gfx::Rect(234, 298, 455, 312);
    case kAreaNameBox: return gfx::Rect(230, 300, 452, 315);
    case kAreaGrid: return kGridArea;
    case kAreaBallStrip: return gfx::Rect(106, 282, 580, 291);
    case kAreaHeader: return gfx::Rect(4, 280, 104, 295);
    default: return gfx::Rect();
    }
}

// Modes not listed return shown false, so that cell keeps its old rectangle. The mute and solo
// boxes are 20 by 8, set inside the 13-pixel row.
LineCell first_cell(int mode, int r) {
    switch (mode) {
    case kShowChannelKey:
    case kShowFill: return {gfx::Rect(19, row_bottom(r), 59, row_top(r)), true};
    case kShowMuteSolo: return {gfx::Rect(29, 269 - 13 * r, 49, 277 - 13 * r), true};
    default: return {};
    }
}

LineCell second_cell(int mode, int r) {
    switch (mode) {
    case kShowChannelKey:
    case kShowPort: return {gfx::Rect(64, row_bottom(r), 104, row_top(r)), true};
    // The cell is inset 2 pixels top and bottom to hold the fill-loudness swatch.
    case kShowFill: return {gfx::Rect(64, row_bottom(r) + 2, 104, row_top(r) - 2), true};
    case kShowMuteSolo: return {gfx::Rect(74, 269 - 13 * r, 94, 277 - 13 * r), true};
    default: return {};
    }
}

gfx::Rect initial_first_cell(int r) { return gfx::Rect(36, row_bottom(r), 64, row_top(r)); }
gfx::Rect initial_second_cell(int r) { return gfx::Rect(68, row_bottom(r), 104, row_top(r)); }

// For example, mask 0x000C has bits 2 and 3 set and gives 3.
int port_number(uint16_t mask) {
    for (int bit = 0; bit < 16; ++bit)
        if (mask & (1u << bit)) return bit + 1;
    return 0;
}

// Area ids are the click priority, lowest first. A value cell therefore takes clicks before the
// name cell under it, and a cell the current mode hides keeps its rectangle and can still be hit.
// The value cells start at their initial rectangles.
void register_areas(ui::ProgramToolkit& tk) {
    ui::sbox_open(tk, kAreaCount);
    for (int id = 0; id < kAreaCount; ++id) {
        gfx::Rect r = fixed_area(id);
        if (id >= kAreaFirstCell && id < kAreaSecondCell) r = initial_first_cell(id - kAreaFirstCell);
        if (id >= kAreaSecondCell && id < kAreaNameCell) r = initial_second_cell(id - kAreaSecondCell);
        ui::sbox_rect(tk, id, r.x1, r.y1, r.x2, r.y2);
    }
}

// Cells the mode does not show are left where they are.
void place_line_cells(ui::ProgramToolkit& tk, int mode) {
    for (int r = 0; r < kLineCount; ++r) {
        if (const LineCell c = first_cell(mode, r); c.shown)
            ui::sbox_rect(tk, kAreaFirstCell + r, c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2);
        if (const LineCell c = second_cell(mode, r); c.shown)
            ui::sbox_rect(tk, kAreaSecondCell + r, c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2);
    }
}

}  // namespace kadenzo::pattern
