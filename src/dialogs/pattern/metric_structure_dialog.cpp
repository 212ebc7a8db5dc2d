// "Design Metric Structure": two rows of value buttons and "Cancel" / "OK".
#include "dialogs/pattern/metric_structure_dialog.h"

#include "dialogs/pattern/metric_design.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// The meter row buttons take indices 0 .. kMeterButtons - 1, so "Cancel" and "OK" follow them and
// kButtonCount gives the dialog box its number of buttons.
constexpr int kMeterFirst = 0;
constexpr int kCancel = kMeterFirst + kMeterButtons;
constexpr int kOk = kCancel + 1;
constexpr int kButtonCount = kOk + 1;
// Passed to the meter row helpers as their rule flag; false leaves out any condition tied to a
// timebase.
constexpr bool kNoPpqnRule = false;

}  // namespace

int metric_structure_dialog(ui::ProgramToolkit& tk) {
    // Beats and divisions are edited on local copies, so ctx.import changes only when the loop
    // ends by "OK".
    ImportSettings& import = tk.ctx.import;
    int beats = import.import_beats;
    int divisions = import.import_divisions;
    ui::dbox_open(tk, kButtonCount, 194, 96, 526, 326);
    layout_meter_rows(tk, kMeterFirst, 264, 265, 187);
    ui::dbox_button(tk, kCancel, 275, 111, 355, 128, "Cancel");
    ui::dbox_button(tk, kOk, 365, 111, 445, 128, "OK");
    ui::dbox_draw(tk, 1, 3, "Design Metric Structure");
    ui::draw_text(tk, 265, 282, "Beats per Measure");
    ui::draw_text(tk, 265, 204, "Divisions per Beat");
    draw_meter_rows(tk, kMeterFirst, beats, divisions, kNoPpqnRule);
    // Every button click reaches click_meter_rows with its hit index, and the rows update beats
    // and divisions in place.
    const bool ok = ui::modal_loop(tk, kOk, kCancel, [&](const ui::DialogEvent& e) {
        if (e.click) click_meter_rows(tk, kMeterFirst, e.hit, beats, divisions, kNoPpqnRule);
    });
    if (ok) {
        import.import_beats = static_cast<int16_t>(beats);
        import.import_divisions = static_cast<int16_t>(divisions);
        tk.ctx.settings.work_changed = 1;
    }
    // Closes asking for no redraw, whether or not the values were stored.
    ui::dbox_close(tk, 0);
    return ok ? 1 : 0;
}

}  // namespace kadenzo::pattern
