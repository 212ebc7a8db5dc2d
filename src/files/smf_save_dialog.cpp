// The MIDI file save dialog: the name field, the two groups of layouts, the
// "Include Auto Fill" switch and the file selector; on "Save" the checks
// (an empty score, the extension, the overwrite question), then the writer
// with the busy indicator, and "Can't write to file." when it fails.
#include "files/smf_save_dialog.h"

#include <cstring>
#include <string>

#include "files/smf_writer.h"
#include "platform/keys.h"
#include "ui/busy.h"
#include "ui/confirm_replace.h"
#include "ui/dbox.h"
#include "ui/draw.h"
#include "ui/entry.h"
#include "ui/fsel.h"
#include "ui/input.h"
#include "ui/menu_rules.h"
#include "ui/modal.h"

namespace kadenzo {

namespace {

using ui::Toolkit;

constexpr const char* kTitle = "Save a Standard MIDI File";
constexpr const char* kCantWrite = "Can't write to file.";
constexpr int kNameChars = kFileNameSize - 1;
constexpr int kField = 0;
constexpr int kCancel = 1;
constexpr int kSave = 2;
constexpr int kFirstLayout = 3;  // the eleven layout buttons, in layout order
constexpr int kAutoFill = kFirstLayout + kSmfLayoutCount;
constexpr int kButtonCount = kAutoFill + 1;
constexpr int kEmptyScore = 5;   // "Sorry...The score doesn't have any" / "patterns in it...there's nothing to save!"
constexpr int kDriveError = 9;

// Top of each group's first option button; each next one is 14 lower.
constexpr int kPatternsTop = 271;
constexpr int kScoreTop = 165;

class SmfSaveDialog {
public:
    explicit SmfSaveDialog(Toolkit& tk) : tk_(tk), ctx_(tk.ctx), name_(tk.ctx.settings.midi_file_name) {}
    int run();

private:
    enum class Request { none, save, cancel };
    // How a save request ended; redraw: a box over the dialog could not put
    // the screen back, so the dialog is drawn again if it stays open.
    struct Outcome {
        enum { written, failed, stay } what = stay;
        bool redraw = false;
    };

    std::string name() const { return std::string(name_.data(), ::strnlen(name_.data(), name_.size())); }
    const gfx::Rect& field() const { return tk_.dbox.br[kField]; }
    int16_t& layout() { return ctx_.settings.smf_layout; }
    void layout_buttons();
    void draw(bool first);
    Request next_request();
    Request on_click();
    void choose(int layout_number);
    void toggle_auto_fill();
    void report_drive_error();
    Outcome save();
    bool message(int n) { return ctx_.hooks.show_message && ctx_.hooks.show_message(ctx_, n); }

    Toolkit& tk_;
    Context& ctx_;
    FileName& name_;
};

void SmfSaveDialog::layout_buttons() {
    ui::dbox_open(tk_, kButtonCount, 4, 2, 715, 326);
    ui::dbox_button(tk_, kField, 106, 120, 394, 135, "");
    ui::dbox_button(tk_, kCancel, 274, 17, 354, 34, "Cancel");
    ui::dbox_button(tk_, kSave, 366, 17, 446, 34, "Save");
    for (int i = 0; i < kSmfLayoutCount; ++i) {
        const int top = i < kSmfFirstScoreLayout ? kPatternsTop - 14 * i : kScoreTop - 14 * (i - kSmfFirstScoreLayout);
        ui::dbox_button(tk_, kFirstLayout + i, 461, top - 9, 476, top, "");
    }
    ui::dbox_button(tk_, kAutoFill, 461, 71, 476, 80, "");
}

// The whole dialog; the first time over a saved copy of the screen, later
// (after a box that could not restore the screen under it) over its own box.
void SmfSaveDialog::draw(bool first) {
    if (first) {
        layout_buttons();
        ui::dbox_draw(tk_, 1, 3, kTitle);
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, 3);
        ui::dbox_draw(tk_, 0, 3, kTitle);
    }
    ui::draw_text(tk_, 34, 124, "Filename");
    ui::draw_text(tk_, 445, 276, smf_layout(0).group);
    ui::draw_text(tk_, 447, 170, smf_layout(kSmfFirstScoreLayout).group);
    for (int i = 0; i < kSmfLayoutCount; ++i) {
        const gfx::Rect& r = tk_.dbox.br[kFirstLayout + i];
        ui::draw_text(tk_, 482, r.y2 - 9, smf_layout(i).label);
    }
    ui::draw_text(tk_, 482, 71, "Include Auto Fill");
    ui::frame_box(tk_, gfx::Rect(431, 90, 685, 293), 1);
    ui::frame_box(tk_, gfx::Rect(431, 61, 685, 90), 1);
    ui::draw_options(tk_, kFirstLayout, kSmfLayoutCount, layout());
    ui::option_button(tk_, tk_.dbox.br[kAutoFill], ctx_.settings.auto_fill_enabled);
    ui::draw_field(tk_, field(), name());
    ui::fsel_open(tk_, 34, 247, name_, "*.mid", "*.smf", &field());
}

void SmfSaveDialog::choose(int layout_number) {
    if (layout_number == layout()) return;
    layout() = static_cast<int16_t>(layout_number);
    ui::draw_options(tk_, kFirstLayout, kSmfLayoutCount, layout());
}

// The same setting as the menus' "Use Auto Fill", whose mark follows it.
void SmfSaveDialog::toggle_auto_fill() {
    Settings& s = ctx_.settings;
    s.auto_fill_enabled = s.auto_fill_enabled ? 0 : 1;
    ui::option_button(tk_, tk_.dbox.br[kAutoFill], s.auto_fill_enabled);
    ui::set_initial_marks(ctx_, tk_.mbar);
}

SmfSaveDialog::Request SmfSaveDialog::on_click() {
    int confirm = 0;
    if (ui::fsel_mouse(tk_, confirm) != 4) return confirm ? Request::save : Request::none;
    ui::wait_click(tk_);
    const int hit = ui::dbox_hit(tk_);
    if (hit == kCancel) return Request::cancel;
    if (hit == kSave) return Request::save;
    if (hit >= kFirstLayout && hit < kFirstLayout + kSmfLayoutCount) choose(hit - kFirstLayout);
    if (hit == kAutoFill) toggle_auto_fill();
    return Request::none;
}

// One pass: a key into the name field or for the layouts, or a press on
// the selector or the dialog's buttons. Waits a little when nothing happened.
SmfSaveDialog::Request SmfSaveDialog::next_request() {
    if (ui::quit_requested(tk_)) return Request::cancel;  // as Escape
    const FileName before = name_;
    const int key = ui::getchar(tk_, field(), kNameChars, name_);
    if (key == platform::KEY_ENTER) return Request::save;
    if (key == platform::KEY_ESCAPE) return Request::cancel;
    if (key == platform::KEY_TAB) {
        choose((layout() + 1) % kSmfLayoutCount);
        return Request::none;
    }
    if (key == 1 && tk_.key_code == platform::SCAN_SHIFT_TAB) {
        choose((layout() + kSmfLayoutCount - 1) % kSmfLayoutCount);
        return Request::none;
    }
    if (key == 0 && name_ != before) return Request::none;  // a key was typed
    if (key == 0 && (ui::read_mouse(tk_) & platform::BUTTON_LEFT)) return on_click();
    ui::idle(tk_);
    return Request::none;
}

void SmfSaveDialog::report_drive_error() {
    if (tk_.critical_error != 2) return;
    tk_.critical_error = 0;
    if (message(kDriveError)) draw(false);
}

SmfSaveDialog::Outcome SmfSaveDialog::save() {
    if (layout() >= kSmfFirstScoreLayout && ctx_.score.pat[0] == -1) return {Outcome::stay, message(kEmptyScore)};
    if (name().empty()) return {Outcome::failed, false};
    if (name().find('.') == std::string::npos && !ui::fsel_add_extension(tk_, name_, ".mid", &field()))
        return {Outcome::failed, false};  // the longer name would not fit its buffer
    int redraw = 0;
    if (ui::confirm_replace(tk_, name(), redraw) != 0) return {Outcome::stay, redraw != 0};
    ui::busy_show(tk_, "Saving...");
    const int result = save_midi(ctx_, layout(), name(), [this] { ui::busy_poll(tk_); });
    if (ui::busy_hide(tk_) != 0) redraw = 1;
    return {result == 0 ? Outcome::written : Outcome::failed, redraw != 0};
}

int SmfSaveDialog::run() {
    draw(true);
    for (;;) {
        const Request request = next_request();
        report_drive_error();
        if (request == Request::cancel) {
            ui::fsel_free(tk_);
            ui::dbox_close(tk_, 0);
            return 0;
        }
        if (request != Request::save) continue;
        ui::invert_inside(tk_, tk_.dbox.br[kSave]);
        const Outcome outcome = save();
        if (outcome.what == Outcome::written) {
            ui::fsel_free(tk_);
            ui::dbox_close(tk_, 0);
            return 1;
        }
        ui::invert_inside(tk_, tk_.dbox.br[kSave]);
        if (outcome.redraw) draw(false);
        if (outcome.what == Outcome::failed) {
            name_.fill('\0');
            ui::draw_field(tk_, field(), kCantWrite);
        }
    }
}

}  // namespace

int smf_save_dialog(Toolkit& tk) {
    SmfSaveDialog dialog(tk);
    return dialog.run();
}

}  // namespace kadenzo
