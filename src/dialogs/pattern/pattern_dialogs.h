// The prompt strips and dialogs of the pattern page's Edit menu: the seven
// click-driven grid edits, offset a line, sort all lines, clear the pattern
// (or the score), and copy pattern information. Each is modal and returns the
// pattern page's redraw flags (16 grid, 2 line column, 32 name; 0 nothing).
#pragma once

#include <functional>
#include <optional>

#include "dialogs/pattern/pattern_grid.h"
#include "model/redraw_flags.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {


// The kinds of edit_by_click.
enum ClickEdit : int {
    kInsertBeat = 0,
    kClearBeat = 1,
    kDeleteBeat = 2,
    kClearLine = 3,
    kCopyLine = 4,
    kAppendBeat = 5,
    kMoveLine = 6,
};

// The grid cell under the pointer as the page sees it now (the toolkit's
// last mouse read), or none.
using CellAtPointer = std::function<std::optional<GridCell>()>;

// The prompt strip of a grid edit on the current pattern: one click in the
// grid (two for copy and move). 16 after an edit; 0 when cancelled, refused
// ("Sorry...can't do that!") or a line copied or moved onto itself.
int edit_by_click(ui::ProgramToolkit& tk, int kind, const CellAtPointer& cell_at_pointer);
// The measure edit strip in its offset kind: a count of divisions, then a
// click on a line of the current pattern. 16 after the offset, 0 cancelled.
int offset_line_dialog(ui::ProgramToolkit& tk, const CellAtPointer& cell_at_pointer);
// "Yes" sorts the current pattern's lines: 18; "No!": 0.
int sort_lines_dialog(ui::ProgramToolkit& tk);
enum class ClearWhat { pattern, score };
// "Yes" resets the current pattern with its settings (16, or 18 when the line
// line_info_mode is 3 or 4) or clears the score (0x8000); "No!": 0.
int clear_dialog(ui::ProgramToolkit& tk, ClearWhat what);
// "Copy Pattern Information": 50 when closed by "Copy", 0 by "Cancel".
int copy_pattern_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo::pattern
