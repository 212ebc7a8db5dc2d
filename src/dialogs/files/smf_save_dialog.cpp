// The MIDI file save dialog on the shared file-selection core: the two
// groups of layouts and the "Include Auto Fill" switch; on "Save" the checks
// (an empty score, the extension, the overwrite question), then the writer
// with the busy indicator, and "Can't write to file." when it fails.
#include "dialogs/files/smf_save_dialog.h"

#include <string>

#include "dialogs/file_select/file_select.h"
#include "formats/smf_writer.h"
#include "platform/keys.h"
#include "toolkit/busy.h"
#include "toolkit/confirm_replace.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/fsel.h"
#include "shell/menu_rules.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

using ui::ProgramToolkit;

constexpr const char* kTitle = "Save a Standard MIDI File";
constexpr const char* kCantWriteMidi = "Can't write to file.";
constexpr int kFirstLayout = kFileAction + 1;  // the eleven layout buttons, in layout order
constexpr int kAutoFill = kFirstLayout + kSmfLayoutCount;
constexpr int kButtonCount = kAutoFill + 1;
constexpr int kEmptyScore = 5;   // "Sorry...The score doesn't have any" / "patterns in it...there's nothing to save!"

// Top of each group's first option button; each next one is 14 lower.
constexpr int kPatternsTop = 271;
constexpr int kScoreTop = 165;

class SmfSaveDialog : public FileSelectDialog {
public:
    explicit SmfSaveDialog(ProgramToolkit& tk)
        : FileSelectDialog(tk, tk.ctx.settings.midi_file_name, {kTitle, 34, 124, 34, 247, "*.mid", "*.smf"}) {}

private:
    int16_t& layout_number() { return ctx_.settings.smf_layout; }
    void layout() override;
    void draw_parts() override;
    void on_event(const ui::DialogEvent& e) override;
    FileOutcome act() override;
    bool message(int n) override { return ctx_.hooks.show_message && ctx_.hooks.show_message(ctx_, n); }
    void choose(int number);
    void toggle_auto_fill();
};

void SmfSaveDialog::layout() {
    ui::dbox_open(tk_, kButtonCount, 4, 2, 715, 326);
    ui::dbox_button(tk_, kFileField, 106, 120, 394, 135, "");
    ui::dbox_button(tk_, kFileCancel, 274, 17, 354, 34, "Cancel");
    ui::dbox_button(tk_, kFileAction, 366, 17, 446, 34, "Save");
    for (int i = 0; i < kSmfLayoutCount; ++i) {
        const int top = i < kSmfFirstScoreLayout ? kPatternsTop - 14 * i : kScoreTop - 14 * (i - kSmfFirstScoreLayout);
        ui::dbox_button(tk_, kFirstLayout + i, 461, top - 9, 476, top, "");
    }
    ui::dbox_button(tk_, kAutoFill, 461, 71, 476, 80, "");
}

void SmfSaveDialog::draw_parts() {
    ui::draw_text(tk_, 445, 276, smf_layout(0).group);
    ui::draw_text(tk_, 447, 170, smf_layout(kSmfFirstScoreLayout).group);
    for (int i = 0; i < kSmfLayoutCount; ++i) {
        const gfx::Rect& r = button(kFirstLayout + i);
        ui::draw_text(tk_, 482, r.y2 - 9, smf_layout(i).label);
    }
    ui::draw_text(tk_, 482, 71, "Include Auto Fill");
    ui::frame_box(tk_, gfx::Rect(431, 90, 685, 293), 1);
    ui::frame_box(tk_, gfx::Rect(431, 61, 685, 90), 1);
    ui::draw_options(tk_, kFirstLayout, kSmfLayoutCount, layout_number());
    ui::option_button(tk_, button(kAutoFill), ctx_.settings.auto_fill_enabled);
}

void SmfSaveDialog::choose(int number) {
    if (number == layout_number()) return;
    layout_number() = static_cast<int16_t>(number);
    ui::draw_options(tk_, kFirstLayout, kSmfLayoutCount, number);
}

// The same setting as the menus' "Use Auto Fill", whose mark follows it.
void SmfSaveDialog::toggle_auto_fill() {
    Settings& s = ctx_.settings;
    s.auto_fill_enabled = s.auto_fill_enabled ? 0 : 1;
    ui::option_button(tk_, button(kAutoFill), s.auto_fill_enabled);
    ui::set_initial_marks(ctx_, tk_.mbar);
}

// Tab and Shift+Tab step through the layouts; the buttons choose one.
void SmfSaveDialog::on_event(const ui::DialogEvent& e) {
    if (e.is_key(platform::KEY_TAB)) choose((layout_number() + 1) % kSmfLayoutCount);
    if (!e.click && e.extended && e.key == platform::SCAN_SHIFT_TAB)
        choose((layout_number() + kSmfLayoutCount - 1) % kSmfLayoutCount);
    if (!e.click) return;
    if (e.hit >= kFirstLayout && e.hit < kFirstLayout + kSmfLayoutCount) choose(e.hit - kFirstLayout);
    if (e.hit == kAutoFill) toggle_auto_fill();
}

FileOutcome SmfSaveDialog::act() {
    if (layout_number() >= kSmfFirstScoreLayout && ctx_.score.pat[0] == -1)
        return FileOutcome::staying(message(kEmptyScore));
    if (name().empty()) return FileOutcome::failing(kCantWriteMidi);
    if (name().find('.') == std::string::npos && !ui::fsel_add_extension(tk_, name_, ".mid", &field()))
        return FileOutcome::failing(kCantWriteMidi);  // the longer name would not fit its buffer
    int redraw = 0;
    if (ui::confirm_replace(tk_, name(), redraw) != 0) return FileOutcome::staying(redraw != 0);
    ui::busy_show(tk_, "Saving...");
    const int result = save_midi(ctx_, layout_number(), name(), [this] { ui::busy_poll(tk_); });
    if (ui::busy_hide(tk_) != 0) redraw = 1;
    if (result != 0) return FileOutcome::failing(kCantWriteMidi, redraw != 0);
    return FileOutcome::carried_out(0);
}

}  // namespace

int smf_save_dialog(ProgramToolkit& tk) {
    SmfSaveDialog dialog(tk);
    return dialog.run() ? 1 : 0;
}

}  // namespace kadenzo
