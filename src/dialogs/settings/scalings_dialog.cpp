// "Edit Pattern Scalings": each pattern's key transpose, loudness offset and
// tempo scale, edited on private copies of all 50 patterns' values and
// written back, names included, on "OK".
#include <algorithm>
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
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

// Copies every pattern's name, key transpose, loudness offset and tempo scale, shows the three
// values of the pattern chosen in PatternChoice, and writes all 50 patterns back on OK. edited()
// follows the chosen pattern, so each pattern switch needs show_values to refresh the cells.
// Storing also recomputes each pattern's division ticks after its new values are in place.
constexpr int kScalingsChoice = 0;
constexpr int kTranspose = PatternChoice::kButtons;
constexpr int kOffset = kTranspose + 1;
constexpr int kTempoScale = kOffset + 1;
constexpr int kScalingsCancel = kTempoScale + 1;
constexpr int kScalingsOk = kScalingsCancel + 1;

// The limits that edit_scale clamps a typed tempo scale into.
constexpr float kLowestScale = 0.001f;
constexpr float kHighestScale = 99.999f;

struct Scaling {
    int key_transpose;
    int loudness_offset;
    float tempo_scale;
};

// Three decimals, so 1.5 shows as 1.500.
std::string scale_text(float scale) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", scale);
    return text;
}

class ScalingsDialog {
public:
    ScalingsDialog(ui::ProgramToolkit& tk, int p)
        : tk_(tk),
          names_(copy_per_pattern<PatternName>(tk.ctx, "Out of memory: [pinfobox.c: n_name]",
                                               [](const Pattern& q) { return q.name; })),
          values_(copy_per_pattern<Scaling>(tk.ctx, "Out of memory: [pinfobox.c: n_name]",
                                            [](const Pattern& q) {
                                                return Scaling{q.key_transpose, q.loudness_offset, q.tempo_scale};
                                            })),
          choice_(tk, names_, kScalingsChoice, std::clamp(p, 0, kPatternCount - 1)) {}
    int run();

private:
    Scaling& edited() { return values_[choice_.pattern()]; }
    void draw();
    void show_values();
    void edit_scale();
    void store();

    ui::ProgramToolkit& tk_;
    std::vector<PatternName> names_;
    std::vector<Scaling> values_;
    PatternChoice choice_;
};

void ScalingsDialog::draw() {
    ui::dbox_open(tk_, kScalingsOk + 1, 120, 50, 600, 310);
    choice_.place(145, 270);
    ui::dbox_button(tk_, kTranspose, 510, 225, 570, 240, "");
    ui::dbox_button(tk_, kOffset, 510, 195, 570, 210, "");
    ui::dbox_button(tk_, kTempoScale, 510, 165, 570, 180, "");
    ui::dbox_button(tk_, kScalingsCancel, 250, 65, 330, 82, "Cancel");
    ui::dbox_button(tk_, kScalingsOk, 390, 65, 470, 82, "OK");
    ui::dbox_draw(tk_, 1, 3, "Edit Pattern Scalings");
    ui::draw_text(tk_, 380, 229, "Key Transpose");
    ui::draw_text(tk_, 380, 199, "Loudness Offset");
    ui::draw_text(tk_, 380, 169, "Tempo Scale");
    choice_.draw();
    show_values();
}

void ScalingsDialog::show_values() {
    ui::dbox_number(tk_, edited().key_transpose, kTranspose);
    ui::dbox_number(tk_, edited().loudness_offset, kOffset);
    // The scale is drawn as text with three decimals, not through dbox_number like the two integer
    // cells.
    ui::draw_label(tk_, tk_.dbox.br[kTempoScale], scale_text(edited().tempo_scale));
}

// Typed with a decimal point, kept as single precision within its limits.
void ScalingsDialog::edit_scale() {
    const double typed = *ui::numbox(tk_, tk_.dbox.br[kTempoScale], 6, edited().tempo_scale, 1, 1, 3);
    // A typed 150, for example, is kept as 99.999, and a typed 0 as 0.001.
    const float scale = std::clamp(static_cast<float>(typed), kLowestScale, kHighestScale);
    // The cell is redrawn only when clamping changed the value, so it shows the value that is
    // kept.
    if (scale != static_cast<float>(typed)) ui::draw_label(tk_, tk_.dbox.br[kTempoScale], scale_text(scale));
    edited().tempo_scale = scale;
}

void ScalingsDialog::store() {
    for (int p = 0; p < kPatternCount; ++p) {
        Pattern& pattern = tk_.ctx.patterns[p];
        pattern.name = names_[p];
        pattern.key_transpose = static_cast<int16_t>(values_[p].key_transpose);
        pattern.loudness_offset = static_cast<int16_t>(values_[p].loudness_offset);
        pattern.tempo_scale = values_[p].tempo_scale;
        // Called after tempo_scale and the offsets are assigned, so the ticks are derived from
        // this pattern's new values.
        recompute_division_ticks(tk_.ctx.settings, pattern);
    }
    tk_.ctx.settings.work_changed = 1;
}

int ScalingsDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        bool changed = false;
        if (choice_.click(e.hit, changed)) {
            if (changed) show_values();
        } else if (e.hit == kTranspose) {
            // Transpose and offset range over -127..127 in up to four characters, which leaves
            // room for a sign and three digits.
            edited().key_transpose = ui::edit_value(tk_, e.hit, edited().key_transpose, -127, 127, 4);
        } else if (e.hit == kOffset) {
            edited().loudness_offset = ui::edit_value(tk_, e.hit, edited().loudness_offset, -127, 127, 4);
        } else if (e.hit == kTempoScale) {
            edit_scale();
        }
    };
    return ui::modal_dialog(tk_, kScalingsOk, kScalingsCancel, on_event, [this] {
        store();
        // Returns the name flag every time, whether or not a name changed.
        return kRedrawNames;
    });
}

}  // namespace

int scalings_dialog(ui::ProgramToolkit& tk, int p) { return ScalingsDialog(tk, p).run(); }

}  // namespace kadenzo
