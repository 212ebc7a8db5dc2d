// Where everything sits on the pattern page: the ids of its 139 clickable
// areas and their rectangles, the panels around them, and the line column's
// cells, which depend on what the column shows (line_info_mode).
#pragma once

#include <cstdint>

#include "gfx/rect.h"
#include "dialogs/pattern/line_info.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

inline constexpr int kAreaCount = 139;

// Area ids; a click goes to the lowest id whose rectangle holds the pointer.
inline constexpr int kAreaPatternButton = 0;  // 0..49
inline constexpr int kAreaMarker = 50;        // 50..59, loudness marker cells
inline constexpr int kAreaSwatch = 60;        // 60..69, loudness swatches
inline constexpr int kAreaCopyTo = 70;
inline constexpr int kAreaPlay = 71;
inline constexpr int kAreaTempoNumber = 72;
inline constexpr int kAreaTempoSlider = 73;
inline constexpr int kAreaNameShadow = 74;
inline constexpr int kAreaNameBox = 75;
inline constexpr int kAreaGrid = 76;
inline constexpr int kAreaFirstCell = 77;   // 77..96, first value cell of line r
inline constexpr int kAreaSecondCell = 97;  // 97..116, second value cell of line r
inline constexpr int kAreaNameCell = 117;   // 117..136, line name cells
inline constexpr int kAreaBallStrip = 137;
inline constexpr int kAreaHeader = 138;

// Panels, each framed twice.
inline const gfx::Rect kPatternPanel(582, 155, 715, 345);
inline const gfx::Rect kLoudnessPanel(582, 2, 659, 156);
inline const gfx::Rect kTempoPanel(658, 2, 715, 156);
// The line column with its header.
inline const gfx::Rect kLineColumn(4, 20, 104, 295);

gfx::Rect pattern_button_rect(int i);
gfx::Rect marker_rect(int k);
gfx::Rect swatch_rect(int k);
gfx::Rect name_cell_rect(int r);
// The fixed areas (not the line column's value cells) by id.
gfx::Rect fixed_area(int id);

// The value cells of row r in a mode; `shown` is false for a cell the mode
// does not show (it then keeps the rectangle it had).
struct LineCell {
    gfx::Rect rect;
    bool shown = false;
};
LineCell first_cell(int mode, int r);
LineCell second_cell(int mode, int r);
// The rectangles the value cells have before the column is first drawn.
gfx::Rect initial_first_cell(int r);
gfx::Rect initial_second_cell(int r);

// The port a line column shows for a port mask: its lowest set bit counted
// from 1, 0 for none.
int port_number(uint16_t mask);

// Opens the page's 139 areas with their rectangles.
void register_areas(ui::ProgramToolkit& tk);
// Moves the value cells (areas 77..116) to the ones of `mode`.
void place_line_cells(ui::ProgramToolkit& tk, int mode);

}  // namespace kadenzo::pattern
