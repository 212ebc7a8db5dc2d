// The measure edit strip: the prompt strip across the top of the screen that
// asks for a count (of measures, or of divisions for "Offset a Line") and a
// click in the page below it. It stays open while the user clicks; the page
// that opened it says what a click in the page does.
#pragma once

#include <functional>

#include "shell/program_toolkit.h"

namespace kadenzo {

enum MeasureEditKind : int {
    kStripInsert = 0,
    kStripClear = 1,
    kStripDelete = 2,
    kStripOffset = 3,
    kStripAppend = 4,
};

// Called for a left click outside the strip's buttons with the count shown:
// the redraw flags to close with, or -1 when the click hit nothing (the strip
// stays open).
using StripClick = std::function<int(int count)>;

// Runs the strip of `kind`; returns through dbox_close with the flags the
// click gave, 0 when the strip was cancelled.
int measure_edit_strip(ui::ProgramToolkit& tk, int kind, const StripClick& on_page_click);

}  // namespace kadenzo
