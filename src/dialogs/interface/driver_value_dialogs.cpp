// sb_special and delay_special, in the modal dialog pattern.
#include "dialogs/interface/driver_value_dialogs.h"

#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::iface {

namespace {


// The dialog's result: the value on OK (or Enter), the old one on Cancel (or Esc).
template <class OnClick>
int run_dialog(ui::ProgramToolkit& tk, int cancel, int ok, int old_value, int& value, OnClick on_click) {
    // Only clicks on a button (hit of 0 or more) reach on_click; a click outside any button is
    // ignored.
    const bool chosen = ui::modal_loop(tk, ok, cancel, [&](const ui::DialogEvent& e) {
        if (e.click && e.hit >= 0) on_click(e.hit);
    });
    // The box is closed on both OK and Cancel, before the result is chosen.
    ui::dbox_close(tk, 0);
    // value is held by reference, so whatever on_click last set it to is what OK returns.
    return chosen ? value : old_value;
}

}  // namespace

// The incoming value is used directly as the option index: 0 marks Melodic Mode and 1 marks
// Percussion Mode.
int sb_special(ui::ProgramToolkit& tk, int value) {
    enum { kMelodic = 0, kPercussion = 1, kCancel = 2, kOk = 3 };
    ui::dbox_open(tk, 4, 200, 130, 520, 240);
    ui::dbox_button(tk, kMelodic, 250, 192, 266, 202, "");
    ui::dbox_button(tk, kPercussion, 250, 172, 266, 182, "");
    ui::dbox_button(tk, kCancel, 250, 140, 330, 157, "Cancel");
    ui::dbox_button(tk, kOk, 390, 140, 470, 157, "OK");
    ui::dbox_draw(tk, 1, ui::kDialogFrames, "Sound Blaster-compatible \"Special\"");
    ui::draw_text(tk, 276, 193, "Melodic Mode");
    ui::draw_text(tk, 276, 173, "Percussion Mode");
    // A working copy: the two option buttons change it, and it is returned only when the dialog
    // ends with OK.
    int mode = value;
    ui::draw_options(tk, kMelodic, 2, mode);
    return run_dialog(tk, kCancel, kOk, value, mode, [&](int hit) {
        if (hit != kMelodic && hit != kPercussion) return;
        mode = hit;
        ui::draw_options(tk, kMelodic, 2, mode);
    });
}

int delay_special(ui::ProgramToolkit& tk, int value) {
    enum { kValue = 0, kCancel = 1, kOk = 2 };
    ui::dbox_open(tk, 3, 200, 140, 520, 230);
    ui::dbox_button(tk, kValue, 410, 180, 450, 195, std::to_string(value));
    ui::dbox_button(tk, kCancel, 250, 150, 330, 167, "Cancel");
    ui::dbox_button(tk, kOk, 390, 150, 470, 167, "OK");
    ui::dbox_draw(tk, 1, ui::kDialogFrames, "Key Midiator \"Special\"");
    ui::draw_text(tk, 226, 184, "Processor Delay Value");
    int delay = value;
    return run_dialog(tk, kCancel, kOk, value, delay, [&](int hit) {
        // The edit keeps the delay between 1 and 255; the value shown on the button is the one
        // passed in.
        if (hit == kValue) delay = ui::edit_value(tk, kValue, delay, 1, 255, 3);
    });
}

}  // namespace kadenzo::iface
