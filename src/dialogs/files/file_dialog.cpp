// The file dialog of the file menus on the shared file-selection core: the
// per-kind action with its checks before it (extension, overwrite question,
// empty score) and its effects after it, and the failure texts in the field.
#include "dialogs/files/file_dialog.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "model/division_ticks.h"
#include "model/redraw_flags.h"
#include "formats/document_file.h"
#include "dialogs/file_select/file_select.h"
#include "toolkit/confirm_replace.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/fsel.h"
#include "toolkit/input.h"
#include "shell/menu_tables.h"

namespace kadenzo {

namespace {

using ui::ProgramToolkit;
using Outcome = FileOutcome;

// These are the texts shown in the emptied name field when an action fails.
constexpr const char* kCantRead = "Can't read file.";
constexpr const char* kCantWrite = "Can't write to file";
// This is the button index right after the three shared ones (field 0, Cancel 1, action 2).
constexpr int kBars = 3;  // "Save Audio File" on the pattern page: how many bars of the pattern

// Each row describes one kind. `buffer` points at the Settings member that holds that kind's name,
// so the dialog edits the stored name in place and it is kept for the next time.
struct FileKind {
    const char* title;
    const char* action;
    const char* mask1;
    const char* mask2;
    FileName Settings::*buffer;
    const char* extension;  // appended to a saved name without "."; null for none
};

// A row's position must equal its kind number. The empty row and any number out of range give
// null, and file_command then returns 0 without drawing a box.
const FileKind* file_kind(int kind) {
    static const FileKind kinds[] = {
        {"Load Kadenzo File", "Load", "*.kdz", "", &Settings::file_name, nullptr},
        {"Save Kadenzo File", "Save", "*.kdz", "", &Settings::file_name, ".kdz"},
        {"Load a Kadenzo Score", "Load", "*.scr", "", &Settings::score_file_name, nullptr},
        {"Save a Kadenzo Score Only!", "Save", "*.scr", "", &Settings::score_file_name, ".scr"},
        {"View Patterns in Kadenzo File", "View", "*.kdz", "", &Settings::view_file_name, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Save Notepad Text", "Save", "*.*", "", &Settings::notepad_file_name, nullptr},
        {"Load Drum Kit", "Load", "*.kit", "", &Settings::kit_file_name, nullptr},
        {"Select MIDI File to Load", "OK", "*.mid", "*.smf", &Settings::midi_file_name, nullptr},
        {"Save Audio File", "Save", "*.wav", "", &Settings::audio_file_name, ".wav"},
    };
    if (kind < 0 || kind >= static_cast<int>(std::size(kinds)) || !kinds[kind].title) return nullptr;
    return &kinds[kind];
}

Outcome done(int flags) { return Outcome::carried_out(flags); }
Outcome failed(std::string text) { return Outcome::failing(std::move(text)); }
Outcome stay(bool redraw) { return Outcome::staying(redraw); }

class FileDialog : public FileSelectDialog {
public:
    // The "Filename" label goes at 180,140 and the selector list at 180,263.
    FileDialog(ProgramToolkit& tk, int kind, const FileKind& k, const FileDialogServices& services)
        : FileSelectDialog(tk, tk.ctx.settings.*k.buffer, {k.title, 180, 140, 180, 263, k.mask1, k.mask2}),
          kind_(kind), k_(k), services_(services) {}

private:
    void layout() override;
    void draw_parts() override;
    void on_event(const ui::DialogEvent& e) override;
    Outcome act() override;
    // Without the hook no message is shown and no redraw is asked for.
    bool message(int n) override { return ctx_.hooks.show_message && ctx_.hooks.show_message(ctx_, n); }
    Outcome prepare_save();
    Outcome load_document();
    Outcome kit_result(int result);
    bool asks_bars() const { return kind_ == FILE_SAVE_AUDIO && ctx_.settings.current_page == PageId::pattern; }
    void draw_bars();

    const int kind_;
    const FileKind& k_;
    const FileDialogServices& services_;
};

void FileDialog::layout() {
    // The audio save on the pattern page has a fourth button, the bars field.
    ui::dbox_open(tk_, asks_bars() ? 4 : 3, 130, 69, 590, 326);
    ui::dbox_button(tk_, kFileField, 252, 136, 540, 151, "");
    ui::dbox_button(tk_, kFileCancel, 274, 89, 354, 106, "Cancel");
    ui::dbox_button(tk_, kFileAction, 366, 89, 446, 106, k_.action);
    if (asks_bars()) ui::dbox_button(tk_, kBars, 252, 114, 300, 129, "");
}

void FileDialog::draw_parts() {
    if (asks_bars()) draw_bars();
}

void FileDialog::draw_bars() {
    ui::draw_text(tk_, 180, 118, "Bars");
    ui::draw_label(tk_, tk_.dbox.br[kBars], std::to_string(ctx_.settings.audio_bars));
    ui::draw_text(tk_, 310, 118, "of pattern " + std::to_string(ctx_.settings.current_pattern + 1));
}

void FileDialog::on_event(const ui::DialogEvent& e) {
    if (!e.click || e.hit != kBars || !asks_bars()) return;
    // The typed number is cut to an integer and then clamped, so 0 becomes 1 and 2.7 becomes 2.
    const double typed = *ui::numbox(tk_, tk_.dbox.br[kBars], 4, ctx_.settings.audio_bars, 0, 1, 0);
    int bars = static_cast<int>(typed);
    ui::clamp(bars, 1, kMeasureSlots);
    ctx_.settings.audio_bars = static_cast<int16_t>(bars);
    draw_bars();
}

// The checks before a save: a name at all, the default extension when the
// name has no "." (a name that would not fit its buffer is refused), and the
// question before an existing file is replaced.
Outcome FileDialog::prepare_save() {
    if (name().empty()) return failed(kCantWrite);
    // The extension is added only to a name with no ".": "song" becomes "song.kdz", while
    // "song.v2" stays as it is.
    if (k_.extension && name().find('.') == std::string::npos &&
        !ui::fsel_add_extension(tk_, name_, k_.extension, &field()))
        return failed(kCantWrite);
    int redraw = 0;
    // Any nonzero answer keeps the dialog open without saving; `redraw` says whether the question
    // spoiled the box.
    if (ui::confirm_replace(tk_, name(), redraw) != 0) return stay(redraw != 0);
    // Here done only means the checks passed; act() carries the redraw over into a later failure.
    Outcome go_ahead = done(0);
    go_ahead.redraw = redraw != 0;  // the dialog is drawn again if the save fails
    return go_ahead;
}

// A loaded document: derived lengths, the ports of the interface, the menus
// and the colours follow it; the page is drawn anew.
Outcome FileDialog::load_document() {
    // Nothing after the load runs unless it succeeded.
    if (k_load_file(ctx_) != 0) return failed(kCantRead);
    recompute_all_division_ticks(ctx_);
    if (services_.reconfigure_ports) services_.reconfigure_ports(ctx_);
    ui::mbar_build(tk_);
    tk_.color_foreground = ctx_.settings.color_foreground;
    tk_.color_background = ctx_.settings.color_background;
    ui::use_normal_colours(tk_);
    // A freshly loaded document matches its file, so it counts as unchanged.
    ctx_.settings.work_changed = 0;
    return done(-1);
}

Outcome FileDialog::kit_result(int result) {
    if (result < 0) return failed(kCantRead);
    if (result > 0) {
        char text[48];
        std::snprintf(text, sizeof text, "Error in Line %d. Didn't load.", result);
        return failed(text);
    }
    ctx_.settings.work_changed = 1;
    return done(0);
}

Outcome FileDialog::act() {
    switch (kind_) {
    case FILE_LOAD_DOCUMENT:
        return load_document();
    case FILE_LOAD_SCORE:
        if (k_load_score(ctx_) != 0) return failed(kCantRead);
        ctx_.settings.work_changed = 1;
        // The page is redrawn whole only when the score page is showing.
        return done(ctx_.settings.current_page == PageId::score ? -1 : 0);
    case FILE_VIEW_PATTERNS:
        return k_file_patterns(ctx_, 4, 0, 0) == 0 ? done(kRedrawViewedNames) : failed(kCantRead);
    case FILE_LOAD_KIT:
        // A kit loader that is not installed counts as a file that cannot be read.
        return services_.kit_load ? kit_result(services_.kit_load(ctx_, -1)) : failed(kCantRead);
    case FILE_SELECT_MIDI:
        return services_.smf_open && services_.smf_open(ctx_) == 0 ? done(-1) : failed(kCantRead);
    case FILE_SAVE_SCORE:
        // An empty first measure: there is nothing to save.
        if (ctx_.score.pat[0] == -1) return stay(message(5));
        break;
    default:
        break;
    }
    // Only the save kinds reach this point.
    Outcome checked = prepare_save();
    if (checked.what != Outcome::done) return checked;
    // Starting at 1 makes a kind without a writer fail.
    int result = 1;
    if (kind_ == FILE_SAVE_DOCUMENT) result = k_save_file(ctx_);
    if (kind_ == FILE_SAVE_SCORE) result = k_save_score(ctx_);
    if (kind_ == FILE_SAVE_NOTEPAD) result = k_save_notepad(ctx_, name().c_str());
    std::string why = kCantWrite;
    if (kind_ == FILE_SAVE_AUDIO) {
        AudioSaveResult audio;
        if (services_.save_audio) audio = services_.save_audio(ctx_);
        // A cancelled audio save keeps the dialog open, and its text is not replaced.
        if (audio.outcome == AudioSaveResult::Outcome::cancelled) return stay(checked.redraw);
        if (!audio.error.empty()) why = audio.error;
        result = audio.outcome == AudioSaveResult::Outcome::written ? 0 : 1;
    }
    if (result != 0) {
        Outcome failure = failed(why);
        // The box is drawn again when the overwrite question left it spoiled.
        failure.redraw = checked.redraw;
        return failure;
    }
    // Only the whole document marks the work as saved; a score, notepad or audio save does not.
    if (kind_ == FILE_SAVE_DOCUMENT) ctx_.settings.work_changed = 0;
    return done(0);
}

}  // namespace

// The result is 1 when the action was carried out, and 0 after Cancel, Escape, a quit or an
// unknown kind. The closing flags go to dbox_close inside run() and are not passed on.
int file_command(ProgramToolkit& tk, int kind, const FileDialogServices& services) {
    const FileKind* k = file_kind(kind);
    if (!k) return 0;
    FileDialog dialog(tk, kind, *k, services);
    return dialog.run() ? 1 : 0;
}

}  // namespace kadenzo
