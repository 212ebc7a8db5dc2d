// "Select Clock / Timebase": internal or external clock and the timebase.
// The external clock runs at 24 PPQN only, and neither it nor 24 PPQN can be
// chosen while a pattern has more than 24 divisions per beat (some division
// would not last a whole number of clock counts).
#include <algorithm>
#include <string>

#include "core/division_ticks.h"
#include "core/redraw_flags.h"
#include "playback/play_control.h"
#include "playback/playback.h"
#include "playback/settings_dialogs.h"
#include "ui/dbox.h"
#include "ui/draw.h"
#include "ui/modal.h"

namespace kadenzo {

namespace {

constexpr int kInternal = 0;
constexpr int kExternal = 1;
constexpr int kPpqnFirst = 2;
constexpr int kCancel = kPpqnFirst + kTimebaseCount;
constexpr int kOk = kCancel + 1;

bool has_fine_patterns(const Context& ctx) {
    return std::any_of(ctx.patterns.begin(), ctx.patterns.end(),
                       [](const Pattern& p) { return p.divisions_per_beat > 24; });
}

class ClockDialog {
public:
    ClockDialog(ui::Toolkit& tk, Playback& pb)
        : tk_(tk), pb_(pb), s_(tk.ctx.settings), source_(s_.clock_source != 0 ? kExternal : kInternal),
          index_(std::clamp<int>(s_.timebase_index, 0, kTimebaseCount - 1)), fine_(has_fine_patterns(tk.ctx)) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void draw();
    void draw_ppqn_column();
    void choose_source(int source);
    void choose_index(int index);
    void store();

    ui::Toolkit& tk_;
    Playback& pb_;
    Settings& s_;
    int source_;
    int index_;
    bool fine_;
};

void ClockDialog::draw() {
    ui::dbox_open(tk_, kOk + 1, 200, 50, 520, 320);
    ui::dbox_button(tk_, kInternal, 222, 236, 238, 248, "");
    ui::dbox_button(tk_, kExternal, 222, 212, 238, 224, "");
    for (int i = 0; i < kTimebaseCount; ++i) {
        const int y1 = 258 - 15 * i;
        ui::dbox_button(tk_, kPpqnFirst + i, 420, y1, 470, y1 + 15, std::to_string(kTimebases[i].ppqn));
    }
    ui::dbox_button(tk_, kCancel, 230, 65, 310, 82, "Cancel");
    ui::dbox_button(tk_, kOk, 410, 65, 490, 82, "OK");
    ui::dbox_draw(tk_, 1, 3, "Select Clock / Timebase");
    ui::draw_text(tk_, 246, 238, "Internal Clock");
    ui::draw_text(tk_, 246, 214, "External Clock");
    ui::draw_text(tk_, 429, 280, "PPQN");
    ui::draw_options(tk_, kInternal, 2, source_);
    draw_ppqn_column();
}

// The current timebase highlighted; the whole column dimmed on the external clock.
void ClockDialog::draw_ppqn_column() {
    for (int i = 0; i < kTimebaseCount; ++i) {
        ui::draw_label(tk_, button(kPpqnFirst + i), std::to_string(kTimebases[i].ppqn));
        if (i == index_) ui::invert_inside(tk_, button(kPpqnFirst + i));
        if (source_ == kExternal) ui::grey_inside(tk_, button(kPpqnFirst + i));
    }
}

void ClockDialog::choose_source(int source) {
    if (fine_ || source == source_) return;
    source_ = source;
    if (source_ == kExternal) index_ = 0;
    ui::draw_options(tk_, kInternal, 2, source_);
    draw_ppqn_column();
}

void ClockDialog::choose_index(int index) {
    if (source_ == kExternal || (index == 0 && fine_) || index == index_) return;
    ui::invert_inside(tk_, button(kPpqnFirst + index_));
    index_ = index;
    ui::invert_inside(tk_, button(kPpqnFirst + index_));
}

// The tempo follows the new timebase's limits, every pattern's divisions
// the new PPQN, and the clock both (a running clock goes on at the new pace).
void ClockDialog::store() {
    s_.clock_source = static_cast<int16_t>(source_);
    s_.timebase_index = static_cast<int16_t>(index_);
    const TimebaseRow& row = kTimebases[index_];
    s_.tempo = static_cast<int16_t>(std::clamp<int>(s_.tempo, row.lowest_tempo, row.highest_tempo));
    recompute_all_division_ticks(tk_.ctx);
    s_.work_changed = 1;
    retime_playback(pb_);
}

int ClockDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kPpqnFirst) choose_source(e.hit);
        else if (e.hit < kCancel) choose_index(e.hit - kPpqnFirst);
    };
    return ui::modal_dialog(tk_, kOk, kCancel, on_event, [this] {
        store();
        return kRedrawTempo;
    });
}

}  // namespace

int clock_dialog(ui::Toolkit& tk, Playback& pb) { return ClockDialog(tk, pb).run(); }

}  // namespace kadenzo
