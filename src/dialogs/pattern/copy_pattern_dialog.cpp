// "Copy Pattern Information": one source pattern, any number of targets and
// what to copy (settings, drum kit info, notes), then the copies one target
// after another, each target's button marked busy while it is copied.
#include <array>
#include <cstring>
#include <string>

#include "dialogs/pattern/pattern_dialogs.h"
#include "model/pattern_ops.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "shell/messages.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// Button indices run as follows: a "from" and a "to" button per pattern, then All, three check
// boxes, Cancel and Copy. run tests hit ranges in this order.
constexpr int kFromFirst = 0;
constexpr int kToFirst = kFromFirst + kPatternCount;
constexpr int kAll = kToFirst + kPatternCount;
constexpr int kFirstCheck = kAll + 1;  // settings, kit info, notes
constexpr int kCheckCount = 3;
constexpr int kCopyPatternCancel = kFirstCheck + kCheckCount;
constexpr int kCopy = kCopyPatternCancel + 1;
constexpr int kButtonCount = kCopy + 1;

constexpr const char* kTitle = "Copy Pattern Information";
const gfx::Rect kNameField(54, 267, 275, 281);
// The shadow is filled solid first and the field is erased over it, so only the shadow's uncovered
// edges show.
const gfx::Rect kNameShadow(50, 269, 272, 284);

struct CheckBox {
    const char* label;
    int y1;
};
// The check boxes are 14 apart. Their order matches checks_ and the settings, kit info and notes
// arguments of copy_pattern_info.
constexpr std::array<CheckBox, kCheckCount> kChecks{{{"Pattern Settings", 196}, {"Drum Kit Info", 182}, {"Notes", 168}}};

constexpr int kStoreFull = 1;           // "Sorry...this file is full."

class CopyDialog {
public:
    // The source starts at the current pattern, with no target chosen and all three parts checked.
    explicit CopyDialog(ui::ProgramToolkit& tk) : tk_(tk), ctx_(tk.ctx), source_(tk.ctx.settings.current_pattern) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void layout();
    void draw(bool first);
    void draw_name();
    void draw_target(int t);
    void draw_check(int c);
    void choose_source(int p);
    void toggle_all();
    // false when the dialog stays open (no target chosen).
    bool copy();
    // A nonzero result from show_message means the dialog must be repainted from its own state.
    void message(int n) {
        if (ui::show_message(tk_, n) != 0) draw(false);
    }

    ui::ProgramToolkit& tk_;
    Context& ctx_;
    int source_;
    std::array<bool, kPatternCount> targets_{};
    std::array<bool, kCheckCount> checks_{true, true, true};
};

void CopyDialog::layout() {
    ui::dbox_open(tk_, kButtonCount, 10, 53, 709, 326);
    for (int i = 0; i < kPatternCount; ++i) {
        const std::string label = std::to_string(i + 1);
        // There are five buttons per row. Pattern index 7 is in column 2, row 1, so its "from"
        // button spans x 149–173, y 216–231 and reads 8.
        const int dx = 24 * (i % 5);
        const int dy = 15 * (i / 5);
        ui::dbox_button(tk_, kFromFirst + i, 101 + dx, 231 - dy, 125 + dx, 246 - dy, label);
        ui::dbox_button(tk_, kToFirst + i, 526 + dx, 250 - dy, 550 + dx, 265 - dy, label);
    }
    ui::dbox_button(tk_, kAll, 558, 97, 614, 110, "All");
    for (int c = 0; c < kCheckCount; ++c) ui::dbox_button(tk_, kFirstCheck + c, 305, kChecks[c].y1, 320, kChecks[c].y1 + 9, "");
    ui::dbox_button(tk_, kCopyPatternCancel, 275, 73, 355, 90, "Cancel");
    ui::dbox_button(tk_, kCopy, 365, 73, 445, 90, "Copy");
}

// The whole dialog in its present state; the first time over a saved copy of
// the screen, later (after a message box that could not restore the screen)
// over the dialog's own box.
void CopyDialog::draw(bool first) {
    if (first) {
        layout();
        ui::dbox_draw(tk_, 1, ui::kDialogFrames, kTitle);
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, ui::kDialogFrames);
        ui::dbox_draw(tk_, 0, ui::kDialogFrames, kTitle);
    }
    ui::draw_text(tk_, 101, 249, "Copy from...");
    ui::frame_box(tk_, gfx::Rect(94, 90, 228, 262), 2);
    ui::draw_text(tk_, 526, 268, "Copy to...");
    ui::frame_box(tk_, gfx::Rect(519, 90, 653, 281), 2);
    ui::draw_text(tk_, 298, 210, "Copy...");
    ui::frame_box(tk_, gfx::Rect(281, 157, 470, 228), 1);
    // The source is always highlighted; targets are highlighted only when chosen, and the source
    // may also be a target.
    ui::invert_inside(tk_, button(kFromFirst + source_));
    for (int t = 0; t < kPatternCount; ++t)
        if (targets_[t]) ui::invert_inside(tk_, button(kToFirst + t));
    for (int c = 0; c < kCheckCount; ++c) {
        ui::draw_text(tk_, 327, kChecks[c].y1 + 1, kChecks[c].label);
        draw_check(c);
    }
    ui::fill_inside(tk_, kNameShadow, gfx::PATTERN_SOLID);
    ui::frame_box(tk_, kNameShadow, 1);
    ui::erase_box(tk_, kNameField);
    ui::frame_box(tk_, kNameField, 1);
    draw_name();
}

void CopyDialog::draw_name() {
    const auto& name = ctx_.patterns[source_].name;
    // strnlen stops at the array size, so a name filling the whole array without a terminator
    // still displays.
    ui::draw_field(tk_, kNameField, std::string_view(name.data(), ::strnlen(name.data(), name.size())));
}

void CopyDialog::draw_target(int t) {
    ui::draw_label(tk_, button(kToFirst + t), std::to_string(t + 1));
    if (targets_[t]) ui::invert_inside(tk_, button(kToFirst + t));
}

// A check box: empty when off, crossed when on.
void CopyDialog::draw_check(int c) {
    const gfx::Rect& r = button(kFirstCheck + c);
    ui::erase_inside(tk_, r);
    // An unchecked box is left erased.
    if (!checks_[c]) return;
    ui::draw_line(tk_, r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2);
    ui::draw_line(tk_, r.x1 + 2, r.y2 - 2, r.x2 - 2, r.y1 + 2);
}

void CopyDialog::choose_source(int p) {
    // Inverting the old button and then the new one keeps exactly one source highlighted. The name
    // field then follows the new source.
    if (p == source_) return;
    ui::invert_inside(tk_, button(kFromFirst + source_));
    source_ = p;
    ui::invert_inside(tk_, button(kFromFirst + source_));
    draw_name();
}

void CopyDialog::toggle_all() {
    bool all_on = true;
    for (bool on : targets_) all_on = all_on && on;
    for (int t = 0; t < kPatternCount; ++t) {
        // All turns every target off when all were on, and on otherwise. Buttons already in the
        // wanted state are skipped because invert_inside toggles. With only targets 1 and 3 on,
        // every other button is inverted.
        if (targets_[t] == !all_on) continue;
        targets_[t] = !all_on;
        ui::invert_inside(tk_, button(kToFirst + t));
    }
}

bool CopyDialog::copy() {
    bool any = false;
    for (bool on : targets_) any = any || on;
    // With no target chosen, a message is shown and false keeps the dialog open.
    if (!any) {
        message(ui::kNoPatternsSelected);
        return false;
    }
    for (int t = 0; t < kPatternCount; ++t) {
        if (!targets_[t]) continue;
        ui::grey_inside(tk_, button(kToFirst + t));
        // Targets are copied in ascending order, each with the same source and the same three
        // checked parts.
        const bool ok = copy_pattern_info(ctx_, source_, t, checks_[0], checks_[1], checks_[2]);
        draw_target(t);
        // After a failure the message is shown and later targets are skipped. Yet true is
        // returned, so the dialog still closes with redraw flags.
        if (!ok) {
            message(kStoreFull);
            break;
        }
    }
    return true;
}

int CopyDialog::run() {
    draw(true);
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kToFirst) {
            choose_source(e.hit - kFromFirst);
        } else if (e.hit < kAll) {
            const int t = e.hit - kToFirst;
            targets_[t] = !targets_[t];
            ui::invert_inside(tk_, button(e.hit));
        } else if (e.hit == kAll) {
            toggle_all();
        } else if (e.hit < kCopyPatternCancel) {
            const int c = e.hit - kFirstCheck;
            checks_[c] = !checks_[c];
            draw_check(c);
        }
    };
    // A copy that cannot be made keeps the dialog open.
    while (ui::modal_loop(tk_, kCopy, kCopyPatternCancel, on_event)) {
        if (!copy()) continue;
        // The same flags go to dbox_close and to the caller.
        const int flags = kRedrawNames | kRedrawGrid | kRedrawLineColumn;
        ui::dbox_close(tk_, flags);
        return flags;
    }
    ui::dbox_close(tk_, 0);
    return 0;
}

}  // namespace

int copy_pattern_dialog(ui::ProgramToolkit& tk) { return CopyDialog(tk).run(); }

}  // namespace kadenzo::pattern
