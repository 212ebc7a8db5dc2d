// "Swing Settings": each pattern's swing index, chosen from the eleven
// percentages of the swing table, and the table itself (a right click edits
// an entry, which changes the swing of every pattern that uses it). Edited
// on private copies; "OK" stores them and every pattern's division lengths
// follow.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/division_ticks.h"
#include "model/redraw_flags.h"
#include "dialogs/settings/pattern_choice.h"
#include "dialogs/settings/settings_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"
#include "toolkit/swatches.h"

namespace kadenzo {

namespace {

// Copies the swing table and every pattern's name and swing index, and marks the chosen pattern's
// index beside the percentage buttons. A left click on a percentage sets the chosen pattern's
// index; a right click retypes that table entry, which every pattern using that index shares. On
// OK the table goes into the settings before each pattern's division ticks are recomputed, so the
// ticks use the new percentages.
constexpr int kSwingChoice = 0;
constexpr int kSwingFirst = PatternChoice::kButtons;
constexpr int kSwingCancel = kSwingFirst + kSwingSteps;
constexpr int kSwingOk = kSwingCancel + 1;
constexpr int kLowestSwing = 10;
constexpr int kHighestSwing = 90;

std::string percent_text(int percent) {
    char text[8];
    // Padded to two digits: 5 shows as " 5%" and 50 as "50%".
    std::snprintf(text, sizeof text, "%2d%%", percent);
    return text;
}

gfx::Rect marker_cell(const gfx::Rect& swing_button) {
    // A cell 15 units wide that ends 3 units left of the button and spans the button's full
    // height.
    return gfx::Rect(swing_button.x1 - 18, swing_button.y1, swing_button.x1 - 3, swing_button.y2);
}

class SwingDialog {
public:
    SwingDialog(ui::ProgramToolkit& tk, int p)
        : tk_(tk), table_(tk.ctx.settings.swing_table),
          names_(copy_per_pattern<PatternName>(tk.ctx, "Out of memory: [swingbox.c: n_name]",
                                               [](const Pattern& q) { return q.name; })),
          indexes_(copy_per_pattern<int>(
              tk.ctx, "Out of memory: [swingbox.c: n_name]",
              [](const Pattern& q) { return std::clamp<int>(q.swing_index, 0, kSwingSteps - 1); })),
          choice_(tk, names_, kSwingChoice, std::clamp(p, 0, kPatternCount - 1)) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    int& edited() { return indexes_[choice_.pattern()]; }
    void draw();
    void draw_markers();
    void edit_entry(int k);
    // 32 when a name changed, else 0.
    int store();

    ui::ProgramToolkit& tk_;
    std::array<int16_t, kSwingSteps> table_;
    std::vector<PatternName> names_;
    std::vector<int> indexes_;
    PatternChoice choice_;
};

void SwingDialog::draw() {
    ui::dbox_open(tk_, kSwingOk + 1, 120, 40, 600, 320);
    choice_.place(145, 280);
    for (int k = 0; k < kSwingSteps; ++k) {
        // Entry 0 is at the top at 255, and each next entry sits 15 units lower, touching the one
        // above.
        const int y1 = 255 - 15 * k;
        ui::dbox_button(tk_, kSwingFirst + k, 440, y1, 500, y1 + 15, percent_text(table_[k]));
    }
    ui::dbox_button(tk_, kSwingCancel, 250, 55, 330, 72, "Cancel");
    ui::dbox_button(tk_, kSwingOk, 390, 55, 470, 72, "OK");
    ui::dbox_draw(tk_, 1, 3, "Swing Settings");
    ui::draw_text(tk_, 450, 288, "Swing");
    ui::draw_text(tk_, 442, 276, "Percent");
    choice_.draw();
    draw_markers();
}

void SwingDialog::draw_markers() {
    for (int k = 0; k < kSwingSteps; ++k)
        ui::draw_marker_cell(tk_, marker_cell(button(kSwingFirst + k)), k == edited());
}

// A table entry typed in place, kept within 10..90 percent.
void SwingDialog::edit_entry(int k) {
    const gfx::Rect& r = button(kSwingFirst + k);
    // Any fraction is dropped before the limits are applied.
    int percent = static_cast<int>(std::trunc(*ui::numbox(tk_, r, 2, table_[k], 0, 1, 0)));
    // A typed 95, for example, is kept as 90, and a typed 5 as 10.
    ui::clamp(percent, kLowestSwing, kHighestSwing);
    table_[k] = static_cast<int16_t>(percent);
    ui::draw_label(tk_, r, percent_text(percent));
}

int SwingDialog::store() {
    int flags = 0;
    tk_.ctx.settings.swing_table = table_;
    for (int p = 0; p < kPatternCount; ++p) {
        Pattern& pattern = tk_.ctx.patterns[p];
        // Each name is compared before it is overwritten; any name that differs sets the name
        // flag.
        if (pattern.name != names_[p]) flags = kRedrawNames;
        pattern.name = names_[p];
        pattern.swing_index = static_cast<int16_t>(indexes_[p]);
        // Runs after the table is stored above, so the settings passed in already hold the new
        // percentages.
        recompute_division_ticks(tk_.ctx.settings, pattern);
    }
    tk_.ctx.settings.work_changed = 1;
    return flags;
}

int SwingDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        const bool on_swing = e.hit >= kSwingFirst && e.hit < kSwingCancel;
        // Handled before the click test, so a right click edits the entry even when e.click is not
        // set.
        if (e.right && on_swing) edit_entry(e.hit - kSwingFirst);
        if (!e.click || e.hit < 0) return;
        bool changed = false;
        if (choice_.click(e.hit, changed)) {
            if (changed) draw_markers();
        } else if (on_swing) {
            // Only the chosen pattern's index changes; the table entry itself stays as it was.
            edited() = e.hit - kSwingFirst;
            draw_markers();
        }
    };
    return ui::modal_dialog(tk_, kSwingOk, kSwingCancel, on_event, [this] { return store(); });
}

}  // namespace

int swing_dialog(ui::ProgramToolkit& tk, int p) { return SwingDialog(tk, p).run(); }

}  // namespace kadenzo
