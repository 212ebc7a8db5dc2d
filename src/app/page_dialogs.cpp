// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "dialogs/files/file_management.h"
#include "dialogs/files/smf_save_dialog.h"
#include "dialogs/interface/midi_dialogs.h"
#include "dialogs/pattern/display_dialogs.h"
#include "dialogs/pattern/kit_dialogs.h"
#include "dialogs/pattern/metric_design_dialog.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "dialogs/settings/settings_dialogs.h"

namespace kadenzo {

namespace {

// The dialog hooks that take no pattern number act on the pattern selected in the settings.
int current_pattern(const ui::ProgramToolkit& tk) { return tk.ctx.settings.current_pattern; }

}  // namespace

// Any hook not assigned here stays as ui::PageDialogs default-constructs it. The playback hooks
// below are assigned only when the program has a Playback.
ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    // Meters and kits.
    d.pattern_meter = pattern::metric_design_dialog;
    d.kit_editor = pattern::kit_edit_dialog;
    d.copy_kit = pattern::kit_copy_dialog;
    // One dialog serves both hooks: its second argument picks channels (0) or ports (1).
    d.set_all_channels = [](ui::ProgramToolkit& tk) { return pattern::set_all_dialog(tk, 0); };
    d.set_all_ports = [](ui::ProgramToolkit& tk) { return pattern::set_all_dialog(tk, 1); };
    d.load_kit = pattern::kit_load_dialog;
    d.save_kit = pattern::kit_save_dialog;
    d.clear_score = [](ui::ProgramToolkit& tk) { return pattern::clear_dialog(tk, pattern::ClearWhat::score); };
    // Files.
    d.save_midi_file = [](ui::ProgramToolkit& tk) {
        smf_save_dialog(tk);
        return 0;  // the dialog put the screen back under it
    };
    d.delete_files = [](ui::ProgramToolkit& tk) { return delete_files_dialog(tk); };
    d.rename_files = [](ui::ProgramToolkit& tk) { return rename_files_dialog(tk); };
    // Display and names.
    d.display_colors = [](ui::ProgramToolkit& tk) { return pattern::display_colors_dialog(tk); };
    d.pattern_attributes = [](ui::ProgramToolkit& tk) { return pattern::pattern_attributes_dialog(tk); };
    d.pattern_name_of = [](ui::ProgramToolkit& tk, int p) { return pattern::pattern_name_dialog(tk, p); };
    d.pattern_name = [](ui::ProgramToolkit& tk) { return pattern::pattern_name_dialog(tk, current_pattern(tk)); };
    // MIDI set-up.
    d.start_stop = [](ui::ProgramToolkit& tk) { return iface::start_stop_dialog(tk); };
    d.control_options = [](ui::ProgramToolkit& tk) { return iface::control_dialog(tk); };
    // Playback settings.
    if (!program.playback) return d;
    // These lambdas capture a reference to the Playback the program owns. That Playback must
    // outlive the returned hooks and must not be replaced while they can still be called.
    Playback& pb = *program.playback;
    d.scalings_of = [](ui::ProgramToolkit& tk, int p) { return scalings_dialog(tk, p); };
    d.swing_of = [](ui::ProgramToolkit& tk, int p) { return swing_dialog(tk, p); };
    // Each "_of" hook takes an explicit pattern number. Its plain twin below passes the current
    // pattern instead.
    d.program_sets_of = [&pb](ui::ProgramToolkit& tk, int p) { return program_sets_dialog(tk, pb, p); };
    d.scalings = [](ui::ProgramToolkit& tk) { return scalings_dialog(tk, current_pattern(tk)); };
    d.swing = [](ui::ProgramToolkit& tk) { return swing_dialog(tk, current_pattern(tk)); };
    d.program_sets = [&pb](ui::ProgramToolkit& tk) { return program_sets_dialog(tk, pb, current_pattern(tk)); };
    d.loudness = [](ui::ProgramToolkit& tk) { return loudness_dialog(tk); };
    d.metronome = [](ui::ProgramToolkit& tk) { return metronome_dialog(tk); };
    d.clock = [&pb](ui::ProgramToolkit& tk) { return clock_dialog(tk, pb); };
    // The input-port and thru dialogs get the playback's manager rather than the Playback itself.
    d.input_port = [&pb](ui::ProgramToolkit& tk) { return iface::input_port_dialog(tk, pb.manager); };
    d.thru = [&pb](ui::ProgramToolkit& tk) { return iface::thru_dialog(tk, pb.manager); };
    return d;
}

}  // namespace kadenzo
