// The score's own dialogs: the measure edit strip in its score kinds (insert,
// clear, delete, append measures by a click in the score grid), "Set the
// Section to Play" and "Display Measure Numbers". Each is modal and returns
// the score page's redraw flags.
#pragma once

#include <functional>

#include "model/redraw_flags.h"
#include "shell/program_toolkit.h"

namespace kadenzo {


// The column (0..27) of the score grid under the pointer at the last mouse
// read, -1 when the pointer is outside the grid.
using ColumnAtPointer = std::function<int()>;

// The measure edit strip of a score kind (kStripInsert, kStripClear,
// kStripDelete, kStripAppend): a count, then a click on a measure of the
// grid acts there. 0x8000 after the action, 0 when cancelled or refused.
int score_edit_strip(ui::ProgramToolkit& tk, int kind, const ColumnAtPointer& column_at_pointer);

// "Set the Section to Play": on OK the section is stored and the play range
// becomes "just Section" (mode 3, its mark moved in the Options menu). 0.
int section_dialog(ui::ProgramToolkit& tk);

// "Display Measure Numbers": the interval 1..999; 0x2000 on OK, 0 on Cancel.
int measure_numbers_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo
