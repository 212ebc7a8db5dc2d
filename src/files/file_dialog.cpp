// The file dialog: a name field fed by typing and by the file selector, the
// per-kind action with its checks before it (extension, overwrite question,
// empty score) and its effects after it, and the failure texts in the field.
#include "files/file_dialog.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/division_ticks.h"
#include "core/redraw_flags.h"
#include "files/document_file.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/confirm_replace.h"
#include "ui/dbox.h"
#include "ui/draw.h"
#include "ui/entry.h"
#include "ui/fsel.h"
#include "ui/input.h"

namespace kadenzo {

namespace {

using ui::Toolkit;

constexpr const char* kCantRead = "Can't read file.";
constexpr const char* kCantWrite = "Can't write to file";
constexpr int kNameChars = kFileNameSize - 1;
constexpr int kField = 0;
constexpr int kCancel = 1;
constexpr int kAction = 2;
constexpr int kBars = 3;  // "Save Audio File" on the pattern page: how many bars of the pattern

struct FileKind {
    const char* title;
    const char* action;
    const char* mask1;
    const char* mask2;
    FileName Settings::*buffer;
    const char* extension;  // appended to a saved name without "."; null for none
};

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

// How an action ended: carried out (with the page's redraw flags), failed
// (with the text for the name field), or not tried. redraw: a message or
// question could not restore the screen under it, so an open dialog is drawn
// again.
struct Outcome {
    enum { done, failed, stay } what = stay;
    int flags = 0;
    std::string failure;
    bool redraw = false;
};

Outcome done(int flags) { return {Outcome::done, flags, {}, false}; }
Outcome failed(std::string text) { return {Outcome::failed, 0, std::move(text), false}; }
Outcome stay(bool redraw) { return {Outcome::stay, 0, {}, redraw}; }

class FileDialog {
public:
    FileDialog(Toolkit& tk, int kind, const FileKind& k, const FileDialogServices& services)
        : tk_(tk), ctx_(tk.ctx), kind_(kind), k_(k), services_(services),
          name_(ctx_.settings.*k.buffer) {}

    int run();

private:
    enum class Request { none, action, cancel };

    std::string name() const { return std::string(name_.data(), ::strnlen(name_.data(), name_.size())); }
    const gfx::Rect& field() const { return tk_.dbox.br[kField]; }
    void draw(bool first);
    Request next_request();
    void report_drive_error();
    Outcome act();
    Outcome prepare_save();
    Outcome load_document();
    Outcome kit_result(int result);
    bool asks_bars() const { return kind_ == FILE_SAVE_AUDIO && ctx_.settings.current_page == PageId::pattern; }
    void draw_bars();
    void click_bars();
    bool message(int n) { return ctx_.hooks.show_message && ctx_.hooks.show_message(ctx_, n); }

    Toolkit& tk_;
    Context& ctx_;
    const int kind_;
    const FileKind& k_;
    const FileDialogServices& services_;
    FileName& name_;
};

void FileDialog::draw(bool first) {
    if (first) {
        ui::dbox_open(tk_, asks_bars() ? 4 : 3, 130, 69, 590, 326);
        ui::dbox_button(tk_, kField, 252, 136, 540, 151, "");
        ui::dbox_button(tk_, kCancel, 274, 89, 354, 106, "Cancel");
        ui::dbox_button(tk_, kAction, 366, 89, 446, 106, k_.action);
        if (asks_bars()) ui::dbox_button(tk_, kBars, 252, 114, 300, 129, "");
        ui::dbox_draw(tk_, 1, 3, k_.title);
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, 3);
        ui::dbox_draw(tk_, 0, 3, k_.title);
    }
    ui::draw_text(tk_, 180, 140, "Filename");
    ui::draw_field(tk_, field(), name());
    if (asks_bars()) draw_bars();
    ui::fsel_open(tk_, 180, 263, name_, k_.mask1, k_.mask2, &field());
}

// One pass: a key into the name field, or a press on the selector or on the
// dialog's buttons. Waits a little when nothing happened.
FileDialog::Request FileDialog::next_request() {
    if (ui::quit_requested(tk_)) return Request::cancel;  // as Escape
    const FileName before = name_;
    const int key = ui::getchar(tk_, field(), kNameChars, name_);
    if (key == platform::KEY_ENTER) return Request::action;
    if (key == platform::KEY_ESCAPE) return Request::cancel;
    if (key == 0 && name_ != before) return Request::none;  // a key was typed
    if (key == 0 && (ui::read_mouse(tk_) & platform::BUTTON_LEFT)) {
        int confirm = 0;
        if (ui::fsel_mouse(tk_, confirm) != 4) return confirm ? Request::action : Request::none;
        const int hit = ui::dbox_hit(tk_);
        if (hit == kCancel) return Request::cancel;
        if (hit == kAction) return Request::action;
        if (hit == kBars && asks_bars()) click_bars();
        return Request::none;
    }
    ui::idle(tk_);
    return Request::none;
}

void FileDialog::draw_bars() {
    ui::draw_text(tk_, 180, 118, "Bars");
    ui::draw_label(tk_, tk_.dbox.br[kBars], std::to_string(ctx_.settings.audio_bars));
    ui::draw_text(tk_, 310, 118, "of pattern " + std::to_string(ctx_.settings.current_pattern + 1));
}

void FileDialog::click_bars() {
    const double typed = *ui::numbox(tk_, tk_.dbox.br[kBars], 4, ctx_.settings.audio_bars, 0, 1, 0);
    int bars = static_cast<int>(typed);
    ui::clamp(bars, 1, kMeasureSlots);
    ctx_.settings.audio_bars = static_cast<int16_t>(bars);
    draw_bars();
}

void FileDialog::report_drive_error() {
    if (tk_.critical_error != 2) return;
    tk_.critical_error = 0;
    if (message(9)) draw(false);
}

int FileDialog::run() {
    draw(true);
    for (;;) {
        const Request request = next_request();
        report_drive_error();
        if (request == Request::cancel) {
            ui::fsel_free(tk_);
            ui::dbox_close(tk_, 0);
            return 0;
        }
        if (request != Request::action) continue;
        ui::invert_inside(tk_, tk_.dbox.br[kAction]);
        const Outcome outcome = act();
        ui::invert_inside(tk_, tk_.dbox.br[kAction]);
        if (outcome.what == Outcome::done) {
            ui::fsel_free(tk_);
            ui::dbox_close(tk_, outcome.flags);
            return 1;
        }
        if (outcome.redraw) draw(false);
        if (outcome.what == Outcome::failed) {
            name_.fill('\0');
            ui::draw_field(tk_, field(), outcome.failure);
        }
    }
}

// The checks before a save: a name at all, the default extension when the
// name has no "." (a name that would not fit its buffer is refused), and the
// question before an existing file is replaced.
Outcome FileDialog::prepare_save() {
    if (name().empty()) return failed(kCantWrite);
    if (k_.extension && name().find('.') == std::string::npos &&
        !ui::fsel_add_extension(tk_, name_, k_.extension, &field()))
        return failed(kCantWrite);
    int redraw = 0;
    if (ui::confirm_replace(tk_, name(), redraw) != 0) return stay(redraw != 0);
    Outcome go_ahead = done(0);
    go_ahead.redraw = redraw != 0;  // the dialog is drawn again if the save fails
    return go_ahead;
}

// A loaded document: derived lengths, the ports of the interface, the menus
// and the colours follow it; the page is drawn anew.
Outcome FileDialog::load_document() {
    if (k_load_file(ctx_) != 0) return failed(kCantRead);
    recompute_all_division_ticks(ctx_);
    if (services_.reconfigure_ports) services_.reconfigure_ports(ctx_);
    ui::mbar_build(tk_);
    tk_.color_foreground = ctx_.settings.color_foreground;
    tk_.color_background = ctx_.settings.color_background;
    ui::use_normal_colours(tk_);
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
        return done(ctx_.settings.current_page == PageId::score ? -1 : 0);
    case FILE_VIEW_PATTERNS:
        return k_file_patterns(ctx_, 4, 0, 0) == 0 ? done(kRedrawViewedNames) : failed(kCantRead);
    case FILE_LOAD_KIT:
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
    Outcome checked = prepare_save();
    if (checked.what != Outcome::done) return checked;
    int result = 1;
    if (kind_ == FILE_SAVE_DOCUMENT) result = k_save_file(ctx_);
    if (kind_ == FILE_SAVE_SCORE) result = k_save_score(ctx_);
    if (kind_ == FILE_SAVE_NOTEPAD) result = k_save_notepad(ctx_, name().c_str());
    std::string why = kCantWrite;
    if (kind_ == FILE_SAVE_AUDIO) {
        why = services_.save_audio ? services_.save_audio(ctx_) : kCantWrite;
        result = why.empty() ? 0 : 1;
    }
    if (result != 0) {
        Outcome failure = failed(why);
        failure.redraw = checked.redraw;
        return failure;
    }
    if (kind_ == FILE_SAVE_DOCUMENT) ctx_.settings.work_changed = 0;
    return done(0);
}

}  // namespace

int file_command(Toolkit& tk, int kind, const FileDialogServices& services) {
    const FileKind* k = file_kind(kind);
    if (!k) return 0;
    FileDialog dialog(tk, kind, *k, services);
    return dialog.run();
}

}  // namespace kadenzo
