// The MIDI set-up dialogs of the pattern and score pages: "Set MIDI Input
// Port", "MIDI In to Thru", "MIDI Start/Stop Messages" and "External MIDI
// Control". Each is modal, works on copies of the settings, and on OK stores
// them (marking the work changed) and hands the input and thru settings to
// the open driver. Each returns the opening page's redraw flags (none).
#pragma once

#include "engine/driver_manager.h"
#include "shell/program_toolkit.h"

namespace kadenzo::iface {

int input_port_dialog(ui::ProgramToolkit& tk, DriverManager& manager);
int thru_dialog(ui::ProgramToolkit& tk, DriverManager& manager);
int start_stop_dialog(ui::ProgramToolkit& tk);
int control_dialog(ui::ProgramToolkit& tk);

}  // namespace kadenzo::iface
