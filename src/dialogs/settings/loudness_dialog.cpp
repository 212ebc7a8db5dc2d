// "Loudness Information": the velocity of each of the ten loudness levels
// and the colour and fill pattern its notes are drawn in. A row's sample or
// selector makes it the current row; the palettes colour the current row.
#include <array>
#include <string>

#include "model/redraw_flags.h"
#include "dialogs/settings/settings_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"
#include "toolkit/swatches.h"

namespace kadenzo {

namespace {

// Edits copies of the settings' loudness velocities, colours and fill patterns, and writes them
// back only through store. Buttons are numbered in blocks: one selector, one sample and one value
// cell per row, then the colour palette, the pattern palette, Cancel and OK. A palette click
// changes only row_'s colour or pattern and repaints that row's sample at once. draw must run
// before any event, because every repaint reads the button rectangles it placed.
constexpr int kSelectorFirst = 0;
// Samples follow the selectors directly, so selector k and sample k differ by exactly
// kLoudnessSteps; run relies on this when it maps either button to row k with a modulo.
constexpr int kSampleFirst = kSelectorFirst + kLoudnessSteps;
constexpr int kValueFirst = kSampleFirst + kLoudnessSteps;
constexpr int kColourFirst = kValueFirst + kLoudnessSteps;
constexpr int kPatternFirst = kColourFirst + ui::kColourCount;
constexpr int kLoudnessCancel = kPatternFirst + ui::kFillPatternCount;
constexpr int kLoudnessOk = kLoudnessCancel + 1;
constexpr int kNotesFlags = kRedrawGrid | kRedrawSwatches;
constexpr int kShowFill = 3;

class LoudnessDialog {
public:
    explicit LoudnessDialog(ui::ProgramToolkit& tk)
        : tk_(tk), s_(tk.ctx.settings), values_(s_.loudness_table), colours_(s_.loudness_color),
          patterns_(s_.loudness_pattern) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void draw();
    void paint_sample(int k) { ui::paint_box(tk_, button(kSampleFirst + k), patterns_[k], colours_[k]); }
    void choose(int row);
    int store();

    ui::ProgramToolkit& tk_;
    Settings& s_;
    std::array<int16_t, kLoudnessSteps> values_;
    std::array<int16_t, kLoudnessSteps> colours_;
    std::array<int16_t, kLoudnessSteps> patterns_;
    int row_ = 0;
};

void LoudnessDialog::draw() {
    ui::dbox_open(tk_, kLoudnessOk + 1, 40, 30, 680, 320);
    for (int k = 0; k < kLoudnessSteps; ++k) {
        // Rows step down 16 units from 262, so row 0 sits nearest the headings and row 9 at 118.
        const int y1 = 262 - 16 * k;
        ui::dbox_button(tk_, kSelectorFirst + k, 60, y1, 75, y1 + 13, "");
        ui::dbox_button(tk_, kSampleFirst + k, 80, y1, 140, y1 + 13, "");
        ui::dbox_button(tk_, kValueFirst + k, 150, y1, 190, y1 + 13, std::to_string(values_[k]));
    }
    ui::place_button_grid(tk_, kColourFirst, ui::kColourCount, 4, gfx::Rect(230, 262, 270, 274), 44, 15);
    ui::place_button_grid(tk_, kPatternFirst, ui::kFillPatternCount, 4, gfx::Rect(440, 262, 480, 274), 44, 15);
    ui::dbox_button(tk_, kLoudnessCancel, 230, 50, 310, 67, "Cancel");
    ui::dbox_button(tk_, kLoudnessOk, 410, 50, 490, 67, "OK");
    ui::dbox_draw(tk_, 1, 3, "Loudness Information");
    ui::draw_text(tk_, 80, 284, "Loudness");
    ui::draw_text(tk_, 150, 284, "Value");
    ui::draw_text(tk_, 230, 284, "Select Color");
    ui::draw_text(tk_, 440, 284, "Select Pattern");
    ui::draw_colour_buttons(tk_, kColourFirst);
    ui::draw_pattern_buttons(tk_, kPatternFirst);
    for (int k = 0; k < kLoudnessSteps; ++k) {
        paint_sample(k);
        ui::draw_marker_cell(tk_, button(kSelectorFirst + k), k == row_);
    }
}

void LoudnessDialog::choose(int row) {
    // Choosing the current row again redraws nothing; otherwise only the old and new markers are
    // repainted.
    if (row == row_) return;
    ui::draw_marker_cell(tk_, button(kSelectorFirst + row_), false);
    row_ = row;
    ui::draw_marker_cell(tk_, button(kSelectorFirst + row_), true);
}

int LoudnessDialog::store() {
    s_.loudness_table = values_;
    s_.loudness_color = colours_;
    s_.loudness_pattern = patterns_;
    s_.work_changed = 1;
    // When the line column is in mode kShowFill, that column is redrawn as well; otherwise only
    // the grid and swatch flags are returned.
    return s_.line_info_mode == kShowFill ? kNotesFlags | kRedrawLineColumn : kNotesFlags;
}

int LoudnessDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kValueFirst) {
            // Selectors and samples both map to their row; for example, hit 13 is row 3's sample,
            // and 13 % 10 = 3.
            choose(e.hit % kLoudnessSteps);
        } else if (e.hit < kColourFirst) {
            const int k = e.hit - kValueFirst;
            // Velocities stay within 0..127 and are typed in at most three characters.
            values_[k] = static_cast<int16_t>(ui::edit_value(tk_, e.hit, values_[k], 0, 127, 3));
        } else if (e.hit < kPatternFirst) {
            // The palette index goes to the current row, not to any clicked row, so the row has to
            // be chosen first.
            colours_[row_] = static_cast<int16_t>(e.hit - kColourFirst);
            paint_sample(row_);
        } else if (e.hit < kLoudnessCancel) {
            patterns_[row_] = static_cast<int16_t>(e.hit - kPatternFirst);
            paint_sample(row_);
        }
    };
    return ui::modal_dialog(tk_, kLoudnessOk, kLoudnessCancel, on_event, [this] { return store(); });
}

}  // namespace

int loudness_dialog(ui::ProgramToolkit& tk) { return LoudnessDialog(tk).run(); }

}  // namespace kadenzo
