// "Load Drum Kit" and "Save Drum Kit": a file-name field fed by typing and by
// the file selector, and 50 pattern buttons (any number chosen for a load,
// exactly one for a save). Failures show in the name field and the dialog
// stays open.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/document_file.h"
#include "files/kit_file.h"
#include "pattern/kit_dialogs.h"
#include "pattern/pattern_ops.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/confirm_replace.h"
#include "ui/dbox.h"
#include "ui/draw.h"
#include "ui/entry.h"
#include "ui/fsel.h"
#include "ui/input.h"
#include "ui/menu_rules.h"
#include "ui/messages.h"

namespace kadenzo::pattern {

namespace {

// kit_load_dialog and kit_save_dialog build a KitFileDialog whose run() draws it once and then
// calls next_request on each pass. Keys edit the name buffer, and presses go first to the file
// selector, then to the dialog's buttons. click keeps chosen_, the set of chosen pattern buttons,
// in step with their inverted drawing. An action runs load or save with the action button
// inverted, and a false result keeps the loop going. name_ refers straight to
// settings.kit_file_name, so the typed name stays in the settings after the dialog closes. kField
// to kAll are dialog button indexes.
constexpr int kField = 0;
constexpr int kCancel = 1;
constexpr int kAction = 2;
constexpr int kAll = 3;  // load only
constexpr int kPatternFirst = 4;
// Pattern p's button is kPatternFirst + p; the save dialog registers no kAll button.
constexpr int kButtonCount = kPatternFirst + kPatternCount;

constexpr int kFrame = 3;
// One character less than the buffer, left for the terminating zero.
constexpr int kNameChars = kFileNameSize - 1;
// 8 and 9 are message numbers for ui::show_message.
constexpr int kNoPatternsSelected = 8;  // "Sorry...You haven't selected" / "any Patterns to copy to!"
constexpr int kDriveError = 9;
// Where the save dialog shows the chosen pattern's name.
const gfx::Rect kNameDisplay(439, 264, 661, 279);

bool holds_kits(const std::filesystem::path& dir) {
    std::error_code ec;
    // Any error while listing ends the scan with false.
    for (std::filesystem::directory_iterator it(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Extensions are compared case-insensitively, so .KIT counts.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((ext == ".kit" || ext == ".tbl") && it->is_regular_file(ec)) return true;
    }
    return false;
}

// Opened where no kit lies (a song folder, the home directory), the load
// shows the kits of the kit folder; the directory the user was in is given
// back afterwards, unless they moved on in the selector, so documents are
// still saved where they were.
class KitFolderVisit {
public:
    explicit KitFolderVisit(const std::filesystem::path& kits) {
        std::error_code ec;
        // Nothing changes when no kit folder is set, when the current directory already holds
        // kits, or when the kit folder holds none.
        if (kits.empty() || holds_kits(".") || !holds_kits(kits)) return;
        previous_ = std::filesystem::current_path(ec);
        if (ec) return;
        std::filesystem::current_path(kits, ec);
        // A failed change clears previous_, which leaves the destructor nothing to restore.
        if (ec) previous_.clear();
        else visited_ = std::filesystem::current_path(ec);
    }
    ~KitFolderVisit() {
        std::error_code ec;
        // If the selector moved elsewhere, current_path no longer equals visited_ and the user's
        // new directory is kept.
        if (!previous_.empty() && std::filesystem::current_path(ec) == visited_)
            std::filesystem::current_path(previous_, ec);
    }
    // Not copyable, so the directory is restored at most once.
    KitFolderVisit(const KitFolderVisit&) = delete;
    KitFolderVisit& operator=(const KitFolderVisit&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path visited_;
};

class KitFileDialog {
public:
    KitFileDialog(ui::Toolkit& tk, bool save)
        : tk_(tk), ctx_(tk.ctx), save_(save), name_(tk.ctx.settings.kit_file_name) {
        // A save starts with the current pattern chosen, and click keeps exactly one chosen; a
        // load starts with none.
        if (save_) chosen_[ctx_.settings.current_pattern] = true;
    }
    int run();

private:
    enum class Request { none, action, cancel };

    std::string name() const { return buffer_name(name_); }
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void layout();
    void draw(bool first);
    void draw_pattern_name();
    Request next_request();
    void click(int hit);
    void toggle_all();
    void fail(const std::string& text);
    bool message(int n);
    // true when the dialog closes.
    bool load();
    bool save();

    ui::Toolkit& tk_;
    Context& ctx_;
    const bool save_;
    FileName& name_;
    std::array<bool, kPatternCount> chosen_{};
};

void KitFileDialog::layout() {
    ui::dbox_open(tk_, kButtonCount, 4, 65, 715, 326);
    ui::dbox_button(tk_, kField, 102, 136, 390, 151, "");
    ui::dbox_button(tk_, kCancel, 124, 85, 204, 102, "Cancel");
    ui::dbox_button(tk_, kAction, 216, 85, 296, 102, save_ ? "Save" : "Load");
    if (!save_) ui::dbox_button(tk_, kAll, 522, 108, 578, 121, "All");
    // Without the All button, the save's grid sits 35 units lower.
    const int top = save_ ? 226 : 261;
    for (int p = 0; p < kPatternCount; ++p) {
        const int x = 490 + 24 * (p % 5);
        // Five buttons per row, rows 15 units apart going down. Example: in the load, pattern 7 (p
        // 6) sits at x 514, y 246 to 261; the last row, p 45 to 49, sits at y 126 to 141, clear of
        // All at 108 to 121.
        const int y = top - 15 * (p / 5);
        ui::dbox_button(tk_, kPatternFirst + p, x, y, x + 24, y + 15, std::to_string(p + 1));
    }
}

void KitFileDialog::draw(bool first) {
    const char* title = save_ ? "Save Drum Kit" : "Load Drum Kit";
    // The first draw lays out and registers the buttons; later draws, after a message box or
    // replace prompt, repaint over the layout already registered.
    if (first) {
        layout();
        ui::dbox_draw(tk_, 1, kFrame, title);
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, kFrame);
        ui::dbox_draw(tk_, 0, kFrame, title);
    }
    ui::frame_box(tk_, save_ ? gfx::Rect(484, 85, 617, 257) : gfx::Rect(484, 101, 617, 292), 2);
    ui::draw_text(tk_, 490, save_ ? 244 : 279, "Pattern");
    for (int p = 0; p < kPatternCount; ++p)
        if (chosen_[p]) ui::invert_inside(tk_, button(kPatternFirst + p));
    if (save_) {
        ui::frame_box(tk_, kNameDisplay, 1);
        draw_pattern_name();
    }
    ui::draw_text(tk_, 30, 140, "Filename");
    ui::draw_field(tk_, button(kField), name());
    // The save lists only *.kit; the load also lists *.tbl.
    ui::fsel_open(tk_, 30, 263, name_, "*.kit", save_ ? "" : "*.tbl", &button(kField));
}

void KitFileDialog::draw_pattern_name() {
    // The first chosen pattern; when there is none, nothing is drawn.
    const int p = static_cast<int>(std::find(chosen_.begin(), chosen_.end(), true) - chosen_.begin());
    if (p >= kPatternCount) return;
    const auto& n = ctx_.patterns[p].name;
    // strnlen bounds the name by its array, so a name that fills it without a terminator still
    // shows.
    ui::draw_field(tk_, kNameDisplay, std::string_view(n.data(), ::strnlen(n.data(), n.size())));
}

// One pass: a key into the name field, or a press on the selector or on the
// dialog's buttons. Waits a little when nothing happened.
KitFileDialog::Request KitFileDialog::next_request() {
    if (ui::quit_requested(tk_)) return Request::cancel;
    // A copy to tell whether getchar edited the name.
    const FileName before = name_;
    const int key = ui::getchar(tk_, button(kField), kNameChars, name_);
    if (key == platform::KEY_ENTER) return Request::action;
    if (key == platform::KEY_ESCAPE) return Request::cancel;
    // An edit with no special key ends the pass without reading the mouse.
    if (key == 0 && name_ != before) return Request::none;
    if (key == 0 && (ui::read_mouse(tk_) & platform::BUTTON_LEFT)) {
        int confirm = 0;
        // A result other than 4 means the selector took the press, and confirm set by it runs the
        // action.
        if (ui::fsel_mouse(tk_, confirm) != 4) return confirm ? Request::action : Request::none;
        const int hit = ui::dbox_hit(tk_);
        if (hit == kCancel) return Request::cancel;
        if (hit == kAction) return Request::action;
        click(hit);
        return Request::none;
    }
    // Idles only when neither a key nor the left button did anything.
    ui::idle(tk_);
    return Request::none;
}

void KitFileDialog::click(int hit) {
    if (hit == kAll && !save_) {
        toggle_all();
        return;
    }
    if (hit < kPatternFirst || hit >= kButtonCount) return;
    const int p = hit - kPatternFirst;
    if (!save_) {
        chosen_[p] = !chosen_[p];
        ui::invert_inside(tk_, button(hit));
        return;
    }
    // In a save, clicking the chosen pattern changes nothing; clicking another moves the single
    // choice.
    if (chosen_[p]) return;
    for (int q = 0; q < kPatternCount; ++q)
        if (chosen_[q]) ui::invert_inside(tk_, button(kPatternFirst + q));
    chosen_.fill(false);
    chosen_[p] = true;
    ui::invert_inside(tk_, button(hit));
    draw_pattern_name();
}

void KitFileDialog::toggle_all() {
    // If every pattern is chosen, all are cleared; otherwise all are chosen. Example: with 3
    // chosen, the other 47 are set and inverted and the 3 are left as drawn.
    const bool all = std::all_of(chosen_.begin(), chosen_.end(), [](bool on) { return on; });
    for (int p = 0; p < kPatternCount; ++p) {
        if (chosen_[p] == !all) continue;
        chosen_[p] = !all;
        ui::invert_inside(tk_, button(kPatternFirst + p));
    }
}

void KitFileDialog::fail(const std::string& text) {
    // Emptying the buffer lets the error text fill the field and lets the next key start a fresh
    // name.
    name_.fill('\0');
    ui::draw_field(tk_, button(kField), text);
}

// A message box; the dialog is drawn again when the box could not put the
// screen back. False, for the callers that stay open.
bool KitFileDialog::message(int n) {
    if (ui::show_message(tk_, n) != 0) draw(false);
    return false;
}

bool KitFileDialog::load() {
    const auto first = std::find(chosen_.begin(), chosen_.end(), true);
    // With no chosen pattern, message 8 is shown and the dialog stays open.
    if (first == chosen_.end()) return message(kNoPatternsSelected);
    const int target = static_cast<int>(first - chosen_.begin());
    // The file goes into the lowest chosen pattern only.
    const int result = kit_load(ctx_, target, output_port_count(ctx_));
    if (result != 0) {
        char text[48];
        // A negative result is a read failure; a positive one is the line of the error.
        if (result < 0) std::snprintf(text, sizeof text, "Can't read file.");
        else std::snprintf(text, sizeof text, "Error in Line %d. Didn't load.", result);
        fail(text);
        return false;
    }
    // Every higher chosen pattern then gets target's information through copy_pattern_info.
    for (int p = target + 1; p < kPatternCount; ++p)
        if (chosen_[p]) copy_pattern_info(ctx_, target, p, false, true, false);
    ctx_.settings.work_changed = 1;
    return true;
}

bool KitFileDialog::save() {
    if (name().empty()) {
        fail("Can't write to file.");
        return false;
    }
    // A name with no dot gets .kit added; if that fails, the save stops.
    if (name().find('.') == std::string::npos && !ui::fsel_add_extension(tk_, name_, ".kit", &button(kField))) {
        fail("Can't write to file.");
        return false;
    }
    int redraw = 0;
    const int refused = ui::confirm_replace(tk_, name(), redraw);
    // The replace prompt may have drawn over the dialog; a refusal keeps it open.
    if (redraw) draw(false);
    if (refused) return false;
    // The single chosen pattern.
    const int p = static_cast<int>(std::find(chosen_.begin(), chosen_.end(), true) - chosen_.begin());
    if (kit_save(ctx_, p) != 0) {
        fail("Can't write to file.");
        return false;
    }
    return true;
}

int KitFileDialog::run() {
    draw(true);
    for (;;) {
        const Request request = next_request();
        // A critical_error of 2 is reset and shown as message 9 after any pass, and the request is
        // still handled.
        if (tk_.critical_error == 2) {
            tk_.critical_error = 0;
            message(kDriveError);
        }
        if (request == Request::cancel) {
            ui::fsel_free(tk_);
            ui::dbox_close(tk_, 0);
            return 0;
        }
        if (request != Request::action) continue;
        ui::invert_inside(tk_, button(kAction));
        const bool done = save_ ? save() : load();
        ui::invert_inside(tk_, button(kAction));
        if (!done) continue;
        // A load closes with -1, and a save or cancel with 0; the same value goes to dbox_close
        // and back to the caller.
        const int flags = save_ ? 0 : -1;
        ui::fsel_free(tk_);
        ui::dbox_close(tk_, flags);
        return flags;
    }
}

}  // namespace

int output_port_count(const Context& ctx) {
    const InterfaceDriver* drv = ui::configured_interface(ctx);
    // 1 when no interface is configured; otherwise the driver's count bounded to
    // 1..kNotePortCount.
    return drv ? std::clamp<int>(drv->output_port_count, 1, ui::kNotePortCount) : 1;
}

int kit_load_dialog(ui::Toolkit& tk) {
    // The folder visit outlives run(), so the directory is restored after the dialog closes; the
    // save dialog makes no visit.
    const KitFolderVisit visit(tk.kit_folder);
    return KitFileDialog(tk, false).run();
}

int kit_save_dialog(ui::Toolkit& tk) { return KitFileDialog(tk, true).run(); }

}  // namespace kadenzo::pattern
