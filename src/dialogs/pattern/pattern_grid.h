// The pattern grid's geometry in device pixels: the column boundaries of the
// current pattern's divisions (every beat boundary keeps a spare pixel on
// each side for its 3-pixel line) and the row boundaries of the 20 lines,
// and the mapping of a device point to a cell.
#pragma once

#include <array>
#include <optional>

#include "model/document.h"
#include "gfx/kit.h"
#include "gfx/rect.h"

namespace kadenzo::pattern {

inline constexpr int kMaxColumns = 64;

// The grid's clickable area on the page (logical, y up).
inline const gfx::Rect kGridArea(110, 20, 576, 280);

struct GridCell {
    int line = 0;
    int division = 0;
    bool operator==(const GridCell&) const = default;
};

struct PatternGrid {
    int column_count = 0;                  // beats x divisions per beat, at most 64
    int divisions_per_beat = 1;
    std::array<int, kMaxColumns + 1> x{};  // column boundaries, device x
    // Row boundaries in device rows (row 0 at the top of the screen): line r
    // covers rows y[r] .. y[r + 1] - 1, so y[0] is the grid's top.
    std::array<int, kLineCount + 1> y{};

    bool beat_boundary(int i) const { return divisions_per_beat > 0 && i % divisions_per_beat == 0; }
};

// The geometry of `pattern` drawn into area (logical) on the kit's device.
PatternGrid grid_geometry(const gfx::Kit& kit, const Pattern& pattern, const gfx::Rect& area = kGridArea);

// The cell at a device point, or none outside every cell.
std::optional<GridCell> cell_at(const PatternGrid& grid, int device_x, int device_y);

// The division whose column holds device x (any line), or none.
std::optional<int> column_at(const PatternGrid& grid, int device_x);

}  // namespace kadenzo::pattern
