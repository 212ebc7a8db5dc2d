// Rectangles and grid geometry of the score page.
#include "pages/score/score_page_layout.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/dbox.h"

namespace kadenzo {

// Derives the score grid's device-pixel boundaries from the kit's scale. Every clickable area id
// then maps to a logical rectangle, and the name cells, marker cells, vertical bar and grid take
// theirs from those boundaries. All the areas are registered with the toolkit. score_grid_geometry
// must run first, because score_cell_at, score_area and register_score_areas all read the
// ScoreGrid it returns. For a 504 by 253 device area, columns are 8 × (504 / 224 = 2) = 16 pixels
// wide and rows 253 / 23 = 11 high, so the grid spans 448 by 253 pixels.
ScoreGrid score_grid_geometry(const gfx::Kit& kit) {
    const gfx::DeviceRect area = kit.to_device(kScoreGridArea);
    ScoreGrid g;
    // Width is always a multiple of 8 and at least 8, so the 28 columns may end short of the
    // area's right edge.
    g.column_width = 8 * std::max(1, area.width() / 224);
    // Rows are at least 3 pixels high even on a very small device area.
    g.row_height = std::max(3, area.height() / kScoreRows);
    for (int i = 0; i <= kScoreColumns; ++i) g.x[i] = area.x1 + i * g.column_width;
    // Rows count up from the bottom edge; the top edge is the last boundary.
    for (int r = 0; r <= kScoreRows; ++r) g.y[r] = area.y2 - (kScoreRows - r) * g.row_height;
    return g;
}

bool score_cell_at(const ScoreGrid& grid, int device_x, int device_y, int& column, int& row) {
    column = row = -1;
    // Both edges count as inside; a point on the far edge is pulled into the last cell by the
    // std::min below.
    if (device_x < grid.x[0] || device_x > grid.x[kScoreColumns]) return false;
    if (device_y < grid.y[0] || device_y > grid.y[kScoreRows]) return false;
    // Example: with width 16, a point 448 pixels right of x[0] gives 448 / 16 = 28, clamped to
    // column 27; a shared boundary belongs to the higher-numbered cell.
    column = std::min(kScoreColumns - 1, (device_x - grid.x[0]) / grid.column_width);
    row = std::min(kScoreRows - 1, (device_y - grid.y[0]) / grid.row_height);
    return true;
}

namespace {

// The vertical scroll bar hangs from the trimmed grid's right edge.
gfx::Rect vertical_bar(int id, const gfx::Rect& g) {
    // The bar lies 3 to 23 logical units right of the grid; its arrows are 15 tall at each end and
    // the track fills the space between them.
    const int x1 = g.x2 + 3, x2 = g.x2 + 23;
    switch (id) {
    case kScoreUpArrow: return gfx::Rect(x1, g.y2 - 15, x2, g.y2);
    case kScoreDownArrow: return gfx::Rect(x1, g.y1, x2, g.y1 + 15);
    case kScoreVTrack: return gfx::Rect(x1, g.y1 + 15, x2, g.y2 - 15);
    // kScoreVThumb is placed as for first_row 0.
    default: return vthumb_rect(gfx::Rect(x1, g.y1 + 15, x2, g.y2 - 15), 0);
    }
}

}  // namespace

gfx::Rect score_grid_area(const gfx::Kit& kit, const ScoreGrid& grid) { return kit.to_logical(grid.device()); }

gfx::Rect score_area(int id, const gfx::Kit& kit, const ScoreGrid& grid) {
    const gfx::Rect g = score_grid_area(kit, grid);
    // Ids 13 to 35 are name cells: r = id - 13 picks grid row r and uses that row's y boundaries.
    if (id >= kScoreNameCell && id < kScoreMarkerStrip) {
        const int r = id - kScoreNameCell;
        return gfx::Rect(4, kit.to_logical_y(grid.y[r + 1]), g.x1 - 1, kit.to_logical_y(grid.y[r]));
    }
    // Ids 37 to 64 are marker cells lined up with the grid columns; 65 to 68 reach the default and
    // get an empty rectangle.
    if (id >= kScoreMarkerCell && id < kScoreMarkerCell + kScoreColumns) {
        const int i = id - kScoreMarkerCell;
        return gfx::Rect(kit.to_logical_x(grid.x[i]), 285, kit.to_logical_x(grid.x[i + 1]), 294);
    }
    switch (id) {
    case kScorePlay: return gfx::Rect(486, 330, 566, 345);
    case kScoreTempoNumber: return kScoreTempoNumberRect;
    case kScoreTempoSlider: return kScoreTempoSliderRect;
    case kScoreLeftArrow: return gfx::Rect(132, 4, 156, 17);
    case kScoreRightArrow: return gfx::Rect(612, 4, 636, 17);
    case kScoreHTrack: return gfx::Rect(156, 4, 612, 17);
    case kScoreHThumb: return gfx::Rect(157, 5, 197, 16);
    case kScoreUpArrow:
    case kScoreDownArrow:
    case kScoreVTrack:
    case kScoreVThumb: return vertical_bar(id, g);
    case kScoreGrid: return g;
    case kScoreNumberRow: return gfx::Rect(132, 274, 636, 284);
    case kScoreMarkerStrip: return gfx::Rect(132, 285, 636, 294);
    default: return gfx::Rect();
    }
}

// Example: track 156..612 gives span 456 - 42 = 414; with 100 measures over = 72, and
// first_measure 72 puts the thumb at 157 + 414 = 571, right edge 611. over is at least 1, so 28 or
// fewer measures never divide by zero.
gfx::Rect hthumb_rect(const gfx::Rect& track, int first_measure, int measure_count) {
    const int32_t span = track.x2 - track.x1 - 42;
    const int32_t over = std::max(1, measure_count - kScoreColumns);
    const int x = track.x1 + 1 + static_cast<int>(int32_t{first_measure} * span / over);
    return gfx::Rect(x, track.y1 + 1, x + kThumbWidth, track.y2 - 1);
}

// first_row 0 puts the thumb's top at track.y2 - 1, the up-arrow end; kLastFirstRow moves it by
// the whole span, so its bottom lands at track.y1 + 1.
gfx::Rect vthumb_rect(const gfx::Rect& track, int first_row) {
    const int32_t span = track.y2 - track.y1 - kThumbHeight;
    const int top = track.y2 - 1 - static_cast<int>(int32_t{first_row} * span / kLastFirstRow);
    return gfx::Rect(track.x1 + 1, top - (kThumbHeight - 2), track.x2 - 1, top);
}

// Every id from 0 to 68 is registered in order, including the spare ones with empty rectangles.
void register_score_areas(ui::ProgramToolkit& tk, const ScoreGrid& grid) {
    ui::sbox_open(tk, kScoreAreaCount);
    for (int id = 0; id < kScoreAreaCount; ++id) {
        const gfx::Rect r = score_area(id, tk.kit, grid);
        ui::sbox_rect(tk, id, r.x1, r.y1, r.x2, r.y2);
    }
}

}  // namespace kadenzo
