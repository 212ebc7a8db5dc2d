// What the drivers tell the user as it happens (a take saved, or lost and
// why): a box over the page while the program runs, and a line on the
// terminal once no screen is left at the end of the run. A lost take is
// said on standard error as well, for a run without a window.
#pragma once

#include "engine/driver_manager.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// Each notice since the last call in a box of its own; the page is redrawn
// when a box could not give the screen under it back.
void show_driver_notices(ui::ProgramToolkit& tk, DriverManager& manager);

// The notices left at the end of the run (a take finished as the driver
// closed): a saved one on standard output, a lost one on standard error.
void print_driver_notices(DriverManager& manager);

}  // namespace kadenzo
