// The settings dialogs and file operations that the pages open from their
// menus, keys and right clicks. The program fills the hooks once (one left
// empty does nothing when chosen); each hook runs its modal dialog and
// returns the opening page's redraw flags.
#pragma once

#include <functional>

#include "shell/program_toolkit.h"

namespace kadenzo::ui {

struct PageDialogs {
    using Dialog = std::function<int(ProgramToolkit&)>;
    // Pattern settings and kits.
    Dialog pattern_meter, swing, scalings, program_sets, kit_editor, copy_kit, set_all_channels, set_all_ports;
    // Playback and MIDI settings.
    Dialog loudness, metronome, input_port, thru, start_stop, clock, control_options;
    // Display.
    Dialog display_colors, pattern_attributes, pattern_name;
    // Files.
    Dialog load_kit, save_kit, save_midi_file, delete_files, rename_files;

    // The per-pattern dialogs opened on a pattern the caller names (the score
    // page's name column, its Alt-G on the first pattern); the hooks above
    // open them on the current pattern.
    using PatternDialog = std::function<int(ProgramToolkit&, int pattern)>;
    PatternDialog scalings_of, swing_of, program_sets_of, pattern_name_of;
    // The score page's "Clear the Score" question.
    Dialog clear_score;
};

}  // namespace kadenzo::ui
