// "Save a Standard MIDI File": the name of the file (typed or picked from
// the file selector), one of the eleven layouts and the auto-fill switch,
// then the file written with the busy indicator showing.
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo {

// Runs the dialog over the current page: 1 when a file was written, 0 when
// the user cancelled. Closes with a restore-only request. The layout chosen
// stays in smf_layout for the run.
int smf_save_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo
