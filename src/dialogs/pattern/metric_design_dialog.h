// "Edit Pattern Metric Design": the names and meters of all 50 patterns,
// edited on copies and given to the patterns on "OK", with their notes
// rescaled or kept and clipped as the two "Rescale..." options say.
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// Opens on the current pattern. "OK" (Enter) stores every name and meter
// and returns the pattern page's redraw flags 48 (name box and grid);
// "Cancel" (Esc) returns 0 and changes no pattern. The "Start Times" and
// "Durations" options take effect at once, also when cancelled.
int metric_design_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo::pattern
