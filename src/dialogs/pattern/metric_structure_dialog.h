// "Design Metric Structure": the meter the MIDI-file import gives to the
// patterns it makes (import_beats, import_divisions).
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// Opens the dialog on ctx.import.import_beats x import_divisions. The values
// obey beats 1..32, divisions 1..32, beats x divisions <= 64 (no timebase
// rule: the import chooses its timebase itself). "OK" or Enter stores both
// values in ctx.import, sets work_changed and returns 1; "Cancel" or Escape
// keeps them and returns 0. The dialog closes asking the page for no redraw
// (the screen under it is put back).
int metric_structure_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo::pattern
