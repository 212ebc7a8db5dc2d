// Grid geometry: column boundaries with the spare pixels at beat lines, row
// boundaries, and mapping device points to cells.
#include <gtest/gtest.h>

#include "dialogs/pattern/pattern_grid.h"

namespace kadenzo::pattern {
namespace {

Pattern meter(int beats, int divisions) {
    Pattern p;
    p.beats_per_measure = static_cast<int16_t>(beats);
    p.divisions_per_beat = static_cast<int16_t>(divisions);
    return p;
}

TEST(PatternGrid, ColumnsKeepTwoSparePixelsAtEveryBeatBoundary) {
    const gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    struct Case {
        int beats, divisions, columns;
    };
    for (const Case c : {Case{4, 4, 16}, Case{32, 2, 64}, Case{3, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << c.beats << " x " << c.divisions);
        const PatternGrid g = grid_geometry(kit, meter(c.beats, c.divisions));
        ASSERT_EQ(g.column_count, c.columns);
        const int width = 576 - 110;  // the grid's device width on a 720-wide screen
        const int w = (width - 2 * c.beats) / c.columns;
        EXPECT_EQ(g.x[0], 110);
        for (int i = 0; i < c.columns; ++i) {
            // A column is w wide, one more on each side that touches a beat line.
            const int expected = w + (i % c.divisions == 0) + ((i + 1) % c.divisions == 0);
            EXPECT_EQ(g.x[i + 1] - g.x[i], expected) << "column " << i;
        }
        EXPECT_LE(g.x[c.columns], 576);
    }
}

TEST(PatternGrid, RowsFillTheGridAndCellsMapBack) {
    const gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    const PatternGrid g = grid_geometry(kit, meter(4, 4));
    EXPECT_EQ(g.y[0], 347 - 280);
    EXPECT_EQ(g.y[20], 347 - 20);
    for (int r = 0; r < kLineCount; ++r) EXPECT_EQ(g.y[r + 1] - g.y[r], 13);
    EXPECT_EQ(cell_at(g, g.x[0], g.y[0]), (GridCell{0, 0}));
    EXPECT_EQ(cell_at(g, g.x[5] - 1, g.y[3] - 1), (GridCell{2, 4}));
    EXPECT_EQ(cell_at(g, g.x[16] - 1, g.y[20] - 1), (GridCell{19, 15}));
    EXPECT_FALSE(cell_at(g, g.x[16], g.y[5]));   // right of the last column
    EXPECT_FALSE(cell_at(g, g.x[3], g.y[20]));   // below the last row
    EXPECT_FALSE(cell_at(g, g.x[0] - 1, g.y[5]));
}

}  // namespace
}  // namespace kadenzo::pattern
