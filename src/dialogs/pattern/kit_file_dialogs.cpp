// "Load Drum Kit" and "Save Drum Kit" on the shared file-selection core,
// with 50 pattern buttons (any number chosen for a load, exactly one for a
// save). Failures show in the name field and the dialog stays open.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "formats/document_file.h"
#include "dialogs/file_select/file_select.h"
#include "formats/kit_file.h"
#include "dialogs/pattern/kit_dialogs.h"
#include "model/pattern_ops.h"
#include "toolkit/confirm_replace.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/fsel.h"
#include "shell/menu_rules.h"
#include "shell/messages.h"

namespace kadenzo::pattern {

namespace {

// Button indices continue after the shared core's kFileAction. The "All" index is reserved in a
// save too, where no such button is laid out, so the pattern buttons have the same indices in both
// dialogs. kKitFileButtons is the slot count given to dbox_open.
constexpr int kAllPatterns = kFileAction + 1;  // load only
constexpr int kPatternFirst = kAllPatterns + 1;
constexpr int kKitFileButtons = kPatternFirst + kPatternCount;

const gfx::Rect kNameDisplay(439, 264, 661, 279);

// True when dir itself, not its subfolders, holds a regular file ending in .kit or .tbl in any
// letter case. A directory that cannot be read, or an error part way through, counts as holding
// none.
bool holds_kits(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Characters pass through unsigned char because std::tolower on a negative char is
        // undefined. Lowering the case lets ".KIT" count.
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
    // Nothing changes, and previous_ stays empty so the destructor does nothing, when no kit
    // folder is given, when the current directory already holds kits, or when the kit folder holds
    // none. visited_ is read back from current_path so the destructor compares against the same
    // form of the path.
    explicit KitFolderVisit(const std::filesystem::path& kits) {
        std::error_code ec;
        if (kits.empty() || holds_kits(".") || !holds_kits(kits)) return;
        previous_ = std::filesystem::current_path(ec);
        if (ec) return;
        std::filesystem::current_path(kits, ec);
        // A failed change clears previous_, so the destructor will not try to go back.
        if (ec) previous_.clear();
        else visited_ = std::filesystem::current_path(ec);
    }
    // Goes back only while the current directory is still the one entered here. If the user moved
    // elsewhere in the selector, that directory stays. Errors are ignored.
    ~KitFolderVisit() {
        std::error_code ec;
        if (!previous_.empty() && std::filesystem::current_path(ec) == visited_)
            std::filesystem::current_path(previous_, ec);
    }
    // A copy would restore the directory a second time.
    KitFolderVisit(const KitFolderVisit&) = delete;
    KitFolderVisit& operator=(const KitFolderVisit&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path visited_;
};

class KitFileDialog : public FileSelectDialog {
public:
    // The "*.tbl" filter is passed only for a load. A save starts with the current pattern chosen,
    // so the exactly-one rule holds from the start. A load starts with none chosen.
    KitFileDialog(ui::ProgramToolkit& tk, bool save)
        : FileSelectDialog(tk, tk.ctx.settings.kit_file_name,
                           {save ? "Save Drum Kit" : "Load Drum Kit", 30, 140, 30, 263, "*.kit", save ? "" : "*.tbl"}),
          save_(save) {
        if (save_) chosen_[ctx_.settings.current_pattern] = true;
    }

private:
    void layout() override;
    void draw_parts() override;
    void on_event(const ui::DialogEvent& e) override;
    FileOutcome act() override { return save_ ? save() : load(); }
    // The bool from show_message is what load hands to FileOutcome::staying.
    bool message(int n) override { return ui::show_message(tk_, n) != 0; }
    void draw_pattern_name();
    void toggle_all();
    FileOutcome load();
    FileOutcome save();

    const bool save_;
    // One flag per pattern. In a save exactly one is true at all times.
    std::array<bool, kPatternCount> chosen_{};
};

void KitFileDialog::layout() {
    ui::dbox_open(tk_, kKitFileButtons, 4, 65, 715, 326);
    ui::dbox_button(tk_, kFileField, 102, 136, 390, 151, "");
    ui::dbox_button(tk_, kFileCancel, 124, 85, 204, 102, "Cancel");
    ui::dbox_button(tk_, kFileAction, 216, 85, 296, 102, save_ ? "Save" : "Load");
    if (!save_) ui::dbox_button(tk_, kAllPatterns, 522, 108, 578, 121, "All");
    // The load grid starts 35 pixels higher to make room for "All". Five 24 x 15 buttons per row,
    // rows going down. For example, index 7 (label 8) sits at x = 490 + 24 * 2 = 538 and y = top -
    // 15.
    const int top = save_ ? 226 : 261;
    for (int p = 0; p < kPatternCount; ++p) {
        const int x = 490 + 24 * (p % 5);
        const int y = top - 15 * (p / 5);
        ui::dbox_button(tk_, kPatternFirst + p, x, y, x + 24, y + 15, std::to_string(p + 1));
    }
}

void KitFileDialog::draw_parts() {
    // The frame and heading move with the grid's top.
    ui::frame_box(tk_, save_ ? gfx::Rect(484, 85, 617, 257) : gfx::Rect(484, 101, 617, 292), 2);
    ui::draw_text(tk_, 490, save_ ? 244 : 279, "Pattern");
    for (int p = 0; p < kPatternCount; ++p)
        if (chosen_[p]) ui::invert_inside(tk_, button(kPatternFirst + p));
    if (save_) {
        ui::frame_box(tk_, kNameDisplay, 1);
        draw_pattern_name();
    }
}

void KitFileDialog::draw_pattern_name() {
    // Takes the first chosen pattern, which in a save is the only one. With none chosen, p equals
    // kPatternCount and nothing is drawn. strnlen bounds a name that fills its array without a
    // terminator.
    const int p = static_cast<int>(std::find(chosen_.begin(), chosen_.end(), true) - chosen_.begin());
    if (p >= kPatternCount) return;
    const auto& n = ctx_.patterns[p].name;
    ui::draw_field(tk_, kNameDisplay, std::string_view(n.data(), ::strnlen(n.data(), n.size())));
}

// "All" and the pattern buttons: any number chosen for a load, exactly one
// for a save.
void KitFileDialog::on_event(const ui::DialogEvent& e) {
    if (!e.click) return;
    if (e.hit == kAllPatterns && !save_) {
        toggle_all();
        return;
    }
    // Clicks on the core's own buttons and the name field are not handled here.
    if (e.hit < kPatternFirst || e.hit >= kKitFileButtons) return;
    const int p = e.hit - kPatternFirst;
    if (!save_) {
        chosen_[p] = !chosen_[p];
        ui::invert_inside(tk_, button(e.hit));
        return;
    }
    // Clicking the chosen pattern again does nothing, so a save can never end up with none chosen.
    // Otherwise the old highlight is undone before the new one is set and the shown name is
    // refreshed.
    if (chosen_[p]) return;
    for (int q = 0; q < kPatternCount; ++q)
        if (chosen_[q]) ui::invert_inside(tk_, button(kPatternFirst + q));
    chosen_.fill(false);
    chosen_[p] = true;
    ui::invert_inside(tk_, button(e.hit));
    draw_pattern_name();
}

void KitFileDialog::toggle_all() {
    // If every pattern is chosen, all are cleared; otherwise all become chosen. Only the buttons
    // that change are inverted.
    const bool all = std::all_of(chosen_.begin(), chosen_.end(), [](bool on) { return on; });
    for (int p = 0; p < kPatternCount; ++p) {
        if (chosen_[p] == !all) continue;
        chosen_[p] = !all;
        ui::invert_inside(tk_, button(kPatternFirst + p));
    }
}

FileOutcome KitFileDialog::load() {
    // The file is read once into the first chosen pattern, which is then copied to the others. For
    // example, with indices 2, 6 and 11 chosen, kit_load fills 2, then 2 is copied to 6 and to 11.
    const auto first = std::find(chosen_.begin(), chosen_.end(), true);
    if (first == chosen_.end()) return FileOutcome::staying(message(ui::kNoPatternsSelected));
    const int target = static_cast<int>(first - chosen_.begin());
    const int result = kit_load(ctx_, target, output_port_count(ctx_));
    // A negative result means the file could not be read. A positive one is the line number of the
    // fault. The text goes to the failing outcome, and snprintf truncates it to the 48-byte buffer
    // if needed.
    if (result != 0) {
        char text[48];
        if (result < 0) std::snprintf(text, sizeof text, "Can't read file.");
        else std::snprintf(text, sizeof text, "Error in Line %d. Didn't load.", result);
        return FileOutcome::failing(text);
    }
    // Starts after target, so the source is never copied onto itself.
    for (int p = target + 1; p < kPatternCount; ++p)
        if (chosen_[p]) copy_pattern_info(ctx_, target, p, false, true, false);
    ctx_.settings.work_changed = 1;
    return FileOutcome::carried_out(-1);
}

FileOutcome KitFileDialog::save() {
    constexpr const char* kCantWrite = "Can't write to file.";
    if (name().empty()) return FileOutcome::failing(kCantWrite);
    // A name with no dot gets ".kit" added. A name that already has a dot is used as typed. If
    // adding the extension fails, the save fails with the same text.
    if (name().find('.') == std::string::npos && !ui::fsel_add_extension(tk_, name_, ".kit", &field()))
        return FileOutcome::failing(kCantWrite);
    int redraw = 0;
    // Any non-zero answer from confirm_replace keeps the dialog open without writing. redraw, set
    // by confirm_replace, is handed on to the outcome.
    if (ui::confirm_replace(tk_, name(), redraw) != 0) return FileOutcome::staying(redraw != 0);
    // Exactly one pattern is chosen in a save, so p is a valid index here.
    const int p = static_cast<int>(std::find(chosen_.begin(), chosen_.end(), true) - chosen_.begin());
    if (kit_save(ctx_, p) != 0) return FileOutcome::failing(kCantWrite, redraw != 0);
    return FileOutcome::carried_out(0);
}

}  // namespace

int output_port_count(const Context& ctx) {
    const InterfaceDriver* drv = ui::configured_interface(ctx);
    // The driver's count is clamped to 1..kNotePortCount; a reported 0 becomes 1. With no
    // configured interface the count is 1.
    return drv ? std::clamp<int>(drv->output_port_count, 1, ui::kNotePortCount) : 1;
}

int kit_load_dialog(ui::ProgramToolkit& tk) {
    // visit lives until the dialog has run, so the earlier directory comes back only after it
    // closes. An empty result from run() returns 0.
    const KitFolderVisit visit(tk.kit_folder);
    return KitFileDialog(tk, false).run().value_or(0);
}

int kit_save_dialog(ui::ProgramToolkit& tk) { return KitFileDialog(tk, true).run().value_or(0); }

}  // namespace kadenzo::pattern
