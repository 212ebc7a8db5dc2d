// The tempo control the pattern page, the score page and the librarian share:
// drawing, the pointer's tempo, a press followed by the page, the preview
// and the typed tempo.
#include "pages/base/tempo_slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/playback.h"
#include "engine/transport.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"

namespace kadenzo {

TempoSlider::TempoSlider(ui::ProgramToolkit& tk, Playback& pb, const TempoPlace& place)
    : tk_(tk), pb_(pb), place_(place) {}

// Typing and hovering act only while the document runs on its internal clock. follow_press does
// not check this.
bool TempoSlider::takes_tempo() const { return tk_.ctx.settings.internal_clock(); }

bool TempoSlider::under_pointer() const { return ui::mouse_in(tk_, place_.slider) != 0; }

// Maps the pointer's row to a tempo over the slider's inside, one pixel in from the top and bottom
// of the frame.
int TempoSlider::tempo_at_pointer() const {
    return tempo_at_height(tk_.ctx.settings, tk_.mouse_y, place_.slider.y1 + 1, place_.slider.y2 - 1);
}

void TempoSlider::draw() {
    draw_number(tk_.ctx.settings.tempo);
    const gfx::Rect& slider = place_.slider;
    ui::erase_box(tk_, slider);
    ui::frame_box(tk_, slider, 1);
    const gfx::Rect inner = slider.inside();
    const int length = tempo_bar_length(tk_.ctx.settings, inner.height());
    // The bar runs down from the inside's top edge for `length` pixels and reaches one pixel
    // further left, right and up. A length of 0 or less draws no bar.
    if (length > 0) ui::fill_inside(tk_, gfx::Rect(inner.x1 - 1, inner.y1 - 1, inner.x2 + 1, inner.y1 + length), 1);
}

void TempoSlider::draw_number(int tempo) {
    ui::erase_box(tk_, place_.number);
    ui::frame_box(tk_, place_.number, 1);
    ui::draw_label(tk_, place_.number_text, std::to_string(tempo));
}

// A press_y_ of -1 lets the first follow_press of a press send the pointer's tempo without the
// pointer moving first.
void TempoSlider::start_press() {
    press_y_ = -1;
    hover_y_ = -1;  // the preview is drawn afresh after the press
}

// Sends a tempo only when the pointer is over the slider on a new row. Off the slider the last row
// is kept, so coming back to that same row sends nothing.
bool TempoSlider::follow_press() {
    if (tk_.mouse_y == press_y_ || !under_pointer()) return false;
    press_y_ = tk_.mouse_y;
    transport(pb_, TransportCommand::tempo, tempo_at_pointer());
    return true;
}

// While hovering, the number shows the pointer's tempo without sending it. On leaving, hover_y_
// goes back to -1, so the real tempo is drawn back only once.
void TempoSlider::hover() {
    if (!takes_tempo()) return;
    if (under_pointer()) {
        if (tk_.mouse_y == hover_y_) return;
        hover_y_ = tk_.mouse_y;
        draw_number(tempo_at_pointer());
        ui::present(tk_);
    } else if (hover_y_ != -1) {
        hover_y_ = -1;
        draw_number(tk_.ctx.settings.tempo);
        ui::present(tk_);
    }
}

void TempoSlider::type_number() {
    if (!takes_tempo()) return;
    const Settings& settings = tk_.ctx.settings;
    // The timebase index is clamped before indexing kTimebases, so an index out of range uses the
    // first or last row's tempo limits.
    const TimebaseRow& row = kTimebases[std::clamp<int>(settings.timebase_index, 0, kTimebaseCount - 1)];
    const double typed = *ui::numbox(tk_, place_.number, 3, settings.tempo, 0, 1, 0);
    // The typed value is cut to a whole number within ±1e6 before the int cast. For example, 123.9
    // becomes 123 and 1e9 becomes 1000000, before ui::clamp is given the row's lowest and highest
    // tempo.
    int tempo = static_cast<int>(std::clamp(std::trunc(typed), -1e6, 1e6));
    if (ui::clamp(tempo, row.lowest_tempo, row.highest_tempo) != 0) ui::sbox_number(tk_, tempo, place_.number_area);
    transport(pb_, TransportCommand::tempo, tempo);
}

}  // namespace kadenzo
