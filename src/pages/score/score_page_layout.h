// Where everything sits on the score page: the ids of its 69 clickable
// areas and their rectangles, and the grid of 28 measures by 23 patterns in
// device pixels, whose columns are whole bytes of video memory wide so that
// scrolling moves bytes.
#pragma once

#include <array>

#include "gfx/kit.h"
#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

inline constexpr int kScoreAreaCount = 69;
inline constexpr int kScoreColumns = kVisibleMeasures;
inline constexpr int kScoreRows = 23;
// first_row runs over the 50 patterns less the 23 shown.
inline constexpr int kLastFirstRow = kPatternCount - kScoreRows;
// Characters of a pattern's name shown in the name column.
inline constexpr int kScoreNameChars = 14;

// Area ids; a click goes to the lowest id whose rectangle holds the pointer.
inline constexpr int kScorePlay = 0;
inline constexpr int kScoreTempoNumber = 1;
inline constexpr int kScoreTempoSlider = 2;
inline constexpr int kScoreLeftArrow = 3;
inline constexpr int kScoreRightArrow = 4;
inline constexpr int kScoreHTrack = 5;
inline constexpr int kScoreHThumb = 6;
inline constexpr int kScoreUpArrow = 7;
inline constexpr int kScoreDownArrow = 8;
inline constexpr int kScoreVTrack = 9;
inline constexpr int kScoreVThumb = 10;
inline constexpr int kScoreGrid = 11;
inline constexpr int kScoreNumberRow = 12;
inline constexpr int kScoreNameCell = 13;    // 13..35, one per grid row
inline constexpr int kScoreMarkerStrip = 36;
inline constexpr int kScoreMarkerCell = 37;  // 37..64, one per grid column; 65..68 are spare

inline const gfx::Rect kScoreTempoBox(668, 20, 715, 190);
// The tempo control's number and slider (areas 1 and 2), inside the box.
inline const gfx::Rect kScoreTempoNumberRect(674, 158, 709, 173);
inline const gfx::Rect kScoreTempoSliderRect(682, 25, 701, 155);
// The grid's area before it is trimmed to whole columns and rows.
inline const gfx::Rect kScoreGridArea(132, 20, 636, 273);
inline constexpr int kThumbWidth = 40;
inline constexpr int kThumbHeight = 13;

// The grid in device pixels: column i covers x[i] .. x[i + 1] and row r
// (0 = top) covers y[r] .. y[r + 1], boundaries included.
struct ScoreGrid {
    std::array<int, kScoreColumns + 1> x{};
    std::array<int, kScoreRows + 1> y{};
    int column_width = 0;
    int row_height = 0;

    gfx::DeviceRect device() const { return {x[0], y[0], x[kScoreColumns], y[kScoreRows]}; }
    // The inside of a cell shrunk by 2 pixels: where its mark is painted.
    gfx::DeviceRect mark(int column, int row) const {
        return {x[column] + 2, y[row] + 2, x[column + 1] - 2, y[row + 1] - 2};
    }
};

// The geometry on the kit's device: columns 8 x floor(W / 224) wide and rows
// floor(H / 23) high, W and H the untrimmed grid's size in device pixels.
ScoreGrid score_grid_geometry(const gfx::Kit& kit);
// The (column, row) holding a device point, or false outside every cell.
bool score_cell_at(const ScoreGrid& grid, int device_x, int device_y, int& column, int& row);

// The trimmed grid in logical coordinates.
gfx::Rect score_grid_area(const gfx::Kit& kit, const ScoreGrid& grid);
// The rectangle of an area; the vertical scroll bar, the grid and the name
// and marker cells follow the grid's rows and columns.
gfx::Rect score_area(int id, const gfx::Kit& kit, const ScoreGrid& grid);
// The thumbs where the view puts them.
gfx::Rect hthumb_rect(const gfx::Rect& track, int first_measure, int measure_count);
gfx::Rect vthumb_rect(const gfx::Rect& track, int first_row);

// Opens the page's 69 areas for the grid.
void register_score_areas(ui::ProgramToolkit& tk, const ScoreGrid& grid);

}  // namespace kadenzo
