// "Edit Pattern Metric Design": pattern buttons choose the pattern being
// edited; its name and the two value rows show the copies, which reach the
// patterns only on "OK".
#include "dialogs/pattern/metric_design_dialog.h"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "model/fatal.h"
#include "dialogs/pattern/metric_design.h"
#include "dialogs/pattern/name_entry.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// Pattern buttons first, then the beats and divisions rows, the name field, the two rescale
// options, "Cancel" and "OK".
constexpr int kMetricPatternFirst = 0;
constexpr int kMeterFirst = kMetricPatternFirst + kPatternCount;
constexpr int kMetricNameField = kMeterFirst + kMeterButtons;
constexpr int kStartTimes = kMetricNameField + 1;
constexpr int kDurations = kStartTimes + 1;
constexpr int kMetricCancel = kDurations + 1;
constexpr int kMetricOk = kMetricCancel + 1;
constexpr int kMetricButtons = kMetricOk + 1;

constexpr const char* kMetricTitle = "Edit Pattern Metric Design";
const gfx::Rect kMetricNameShadow(70, 272, 291, 286);
constexpr int kOkFlags = kRedrawNames | kRedrawGrid;  // 48

using Name = std::array<char, 24>;

class MetricDesignDialog {
public:
    // Opens on the current pattern. The PPQN rule applies when timebase_index is 0.
    explicit MetricDesignDialog(ui::ProgramToolkit& tk)
        : tk_(tk), ctx_(tk.ctx), edited_(tk.ctx.settings.current_pattern),
          ppqn_rule_(tk.ctx.settings.timebase_index == 0) {}
    int run();

private:
    void take_copies();
    void layout();
    void draw();
    void draw_name();
    void draw_rows() { draw_meter_rows(tk_, kMeterFirst, beats_[edited_], divisions_[edited_], ppqn_rule_); }
    void draw_options();
    void choose(int p);
    void edit_name();
    void store();
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }

    ui::ProgramToolkit& tk_;
    Context& ctx_;
    // The pattern whose copies the name field and value rows show.
    int edited_;
    const bool ppqn_rule_;
    std::vector<Name> names_;
    std::array<int, kPatternCount> beats_{};
    std::array<int, kPatternCount> divisions_{};
};

// The name copies are obtained when the dialog opens, as the meters are.
void MetricDesignDialog::take_copies() {
    try {
        // Failing to allocate the name copies ends the program through fatal.
        names_.resize(kPatternCount);
    } catch (const std::bad_alloc&) {
        fatal(ctx_, "Out of memory: [meterbox.c: n_name]", true);
    }
    for (int p = 0; p < kPatternCount; ++p) {
        names_[p] = ctx_.patterns[p].name;
        beats_[p] = ctx_.patterns[p].beats_per_measure;
        divisions_[p] = ctx_.patterns[p].divisions_per_beat;
    }
}

void MetricDesignDialog::layout() {
    ui::dbox_open(tk_, kMetricButtons, 26, 33, 694, 326);
    for (int i = 0; i < kPatternCount; ++i) {
        const int dx = 24 * (i % 5);
        const int dy = 15 * (i / 5);
        ui::dbox_button(tk_, kMetricPatternFirst + i, 117 + dx, 236 - dy, 141 + dx, 251 - dy, std::to_string(i + 1));
    }
    layout_meter_rows(tk_, kMeterFirst, 452, 238, 160);
    ui::dbox_button(tk_, kMetricNameField, 66, 274, 288, 289, "");
    ui::dbox_button(tk_, kStartTimes, 299, 184, 314, 193, "");
    ui::dbox_button(tk_, kDurations, 299, 170, 314, 179, "");
    ui::dbox_button(tk_, kMetricCancel, 275, 53, 355, 70, "Cancel");
    ui::dbox_button(tk_, kMetricOk, 365, 53, 445, 70, "OK");
}

void MetricDesignDialog::draw() {
    layout();
    ui::dbox_draw(tk_, 1, ui::kDialogFrames, kMetricTitle);
    ui::draw_text(tk_, 117, 255, "Pattern");
    ui::frame_box(tk_, gfx::Rect(111, 95, 244, 267), 2);
    ui::draw_text(tk_, 453, 255, "Beats per Measure");
    ui::draw_text(tk_, 453, 177, "Divisions per Beat");
    ui::frame_box(tk_, gfx::Rect(280, 161, 420, 214), 1);
    ui::draw_text(tk_, 290, 201, "Rescale...");
    ui::draw_text(tk_, 321, 185, "Start Times");
    ui::draw_text(tk_, 321, 171, "Durations");
    ui::invert_inside(tk_, button(kMetricPatternFirst + edited_));
    // The shadow is filled solid and framed, then the field is erased and framed on top of it.
    ui::fill_inside(tk_, kMetricNameShadow, gfx::PATTERN_SOLID);
    ui::frame_box(tk_, kMetricNameShadow, 1);
    ui::erase_box(tk_, button(kMetricNameField));
    ui::frame_box(tk_, button(kMetricNameField), 1);
    draw_name();
    draw_rows();
    draw_options();
}

void MetricDesignDialog::draw_name() {
    const Name& name = names_[edited_];
    ui::draw_field(tk_, button(kMetricNameField), std::string_view(name.data(), ::strnlen(name.data(), name.size())));
}

void MetricDesignDialog::draw_options() {
    // The options are read directly from settings, not from copies, unlike names and meters.
    ui::option_button(tk_, button(kStartTimes), ctx_.settings.rescale_starts);
    ui::option_button(tk_, button(kDurations), ctx_.settings.rescale_durations);
}

void MetricDesignDialog::choose(int p) {
    // Choosing the pattern already shown redraws nothing.
    if (p == edited_) return;
    ui::invert_inside(tk_, button(kMetricPatternFirst + edited_));
    edited_ = p;
    ui::invert_inside(tk_, button(kMetricPatternFirst + edited_));
    draw_name();
    draw_rows();
}

void MetricDesignDialog::edit_name() {
    edit_name_field(tk_, button(kMetricNameField), names_[edited_]);
    draw_name();
}

// Every pattern's name is overwritten. change_meter skips patterns whose meter is unchanged and
// reads the rescale options as they stand now.
void MetricDesignDialog::store() {
    for (int p = 0; p < kPatternCount; ++p) {
        ctx_.patterns[p].name = names_[p];
        change_meter(ctx_, p, beats_[p], divisions_[p]);
    }
    ctx_.settings.work_changed = 1;
}

int MetricDesignDialog::run() {
    take_copies();
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kMeterFirst) {
            choose(e.hit - kMetricPatternFirst);
        } else if (e.hit < kMetricNameField) {
            // The result is not used: a click on a greyed value leaves the copies as they are.
            click_meter_rows(tk_, kMeterFirst, e.hit, beats_[edited_], divisions_[edited_], ppqn_rule_);
        } else if (e.hit == kMetricNameField) {
            edit_name();
        } else if (e.hit == kStartTimes || e.hit == kDurations) {
            // Unlike names and meters, an option changes at once and stays changed if the dialog
            // is cancelled.
            int16_t& option = e.hit == kStartTimes ? ctx_.settings.rescale_starts : ctx_.settings.rescale_durations;
            option = option ? 0 : 1;
            ctx_.settings.work_changed = 1;  // the options are kept in the document
            draw_options();
        }
    };
    // On "OK" the copies are stored and kOkFlags is returned to the caller.
    return ui::modal_dialog(tk_, kMetricOk, kMetricCancel, on_event, [this] {
        store();
        return kOkFlags;
    });
}

}  // namespace

int metric_design_dialog(ui::ProgramToolkit& tk) { return MetricDesignDialog(tk).run(); }

}  // namespace kadenzo::pattern
