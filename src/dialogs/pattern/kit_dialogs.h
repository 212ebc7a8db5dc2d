// The drum-kit dialogs: loading a kit file into patterns and saving one
// pattern's kit ("Load Drum Kit", "Save Drum Kit"), the kit tables of the
// current pattern ("Edit Drum Kit Settings") and of the free-standing DrumKit
// ("Design Drum Kit"), "Copy the Drum Kit" and "Set All Channels" / "Set All
// Output Ports". Each is modal and returns the pattern page's redraw flags.
#pragma once

#include "model/context.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// Output ports of the open interface driver that a note can reach, at most
// ui::kNotePortCount; 1 when none is open.
int output_port_count(const Context& ctx);

// Loads the file named in the dialog into the first chosen pattern and
// copies that kit to the other chosen ones: -1 (the whole page) after a
// load, 0 when cancelled.
int kit_load_dialog(ui::ProgramToolkit& tk);
// Saves the kit of the chosen pattern (at first the current one): 0.
int kit_save_dialog(ui::ProgramToolkit& tk);
// The current pattern's names, channels, keys and ports: "OK" stores them
// (2, the line column), "Cancel" discards (0).
int kit_edit_dialog(ui::ProgramToolkit& tk);
// The DrumKit's names, channels and keys: "OK" stores them; returns 0.
int kit_design_dialog(ui::ProgramToolkit& tk);
// The current pattern's kit to the chosen patterns: 0.
int kit_copy_dialog(ui::ProgramToolkit& tk);
// mode 0 "Set All Channels", 1 "Set All Output Ports": every line of every
// pattern (with port mode also every program set) gets the chosen value.
// 2 (the line column) when it shows what changed, else 0.
int set_all_dialog(ui::ProgramToolkit& tk, int mode);

}  // namespace kadenzo::pattern
