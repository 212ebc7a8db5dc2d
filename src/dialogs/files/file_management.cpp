// The two list dialogs of file management and the file operations behind
// them: a file mask field, the file selector, and one action on
// each file the user picks, after which the selector lists the directory
// again so that the change shows.
#include "dialogs/files/file_management.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "dialogs/file_select/file_select.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/fsel.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

constexpr int kQuit = 0;
constexpr int kSpecField = 1;

enum class Action { remove, rename };

class ListDialog {
public:
    ListDialog(ui::ProgramToolkit& tk, Action action) : tk_(tk), action_(action) { spec_ = "*.*"; }
    int run();

private:
    const char* title() const {
        return action_ == Action::remove ? "Delete Files from Disk" : "Rename Files on Disk";
    }
    std::string chosen() const { return std::string(chosen_.data(), ::strnlen(chosen_.data(), chosen_.size())); }
    void draw(bool first);
    void edit_spec();
    void report_drive_error();
    void act_on_chosen();
    bool picked_file_shown(const std::string& name) const;

    ui::ProgramToolkit& tk_;
    const Action action_;
    std::string spec_;
    std::array<char, kChosenFileSize> chosen_{};
};

void ListDialog::draw(bool first) {
    if (first) {
        ui::dbox_open(tk_, 2, 130, 106, 590, 326);
        ui::dbox_button(tk_, kQuit, 320, 121, 400, 138, "Quit");
        ui::dbox_button(tk_, kSpecField, 428, 265, 540, 278, "");
        ui::dbox_draw(tk_, 1, 3, title());
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, 3);
        ui::dbox_draw(tk_, 0, 3, title());
    }
    ui::draw_text(tk_, 429, 280, "Filespec");
    ui::draw_field(tk_, tk_.dbox.br[kSpecField], spec_);
    ui::fsel_open(tk_, 180, 263, chosen_, spec_, "", nullptr);
}

// A new mask replaces the old one unless the entry is empty.
void ListDialog::edit_spec() {
    const gfx::Rect field = tk_.dbox.br[kSpecField];
    std::array<char, kFileSpecChars + 1> typed{};
    ui::textbox(tk_, field, kFileSpecChars, spec_, typed);
    const std::string text(typed.data(), ::strnlen(typed.data(), typed.size()));
    if (!text.empty()) {
        spec_ = text;
        tk_.fsel.mask1 = spec_;
        ui::fsel_list(tk_);
    }
    ui::draw_field(tk_, field, spec_);
}

void ListDialog::report_drive_error() {
    if (tk_.critical_error != 2) return;
    tk_.critical_error = 0;
    if (tk_.ctx.hooks.show_message && tk_.ctx.hooks.show_message(tk_.ctx, 9)) draw(false);
}

// Only a file of the listing on screen is acted on: the selector's own pick,
// never a name from anywhere else.
bool ListDialog::picked_file_shown(const std::string& name) const {
    if (!plain_file_name(name)) return false;
    for (const ui::FselEntry& e : tk_.fsel.entries)
        if (e.attributes == ui::FSEL_FILE && e.name == name) return true;
    return false;
}

void ListDialog::act_on_chosen() {
    const std::string name = chosen();
    bool lost = false;
    if (picked_file_shown(name)) {
        if (action_ == Action::remove) {
            if (confirm_delete(tk_, name, lost) == 1) delete_file(name);  // a refused delete is not reported
        } else {
            rename_box(tk_, name, lost);
        }
    }
    chosen_.fill('\0');
    if (lost) draw(false);
    else ui::fsel_list(tk_);
}

// Enter, Escape, a quit or "Quit" leave; a file picked in the selector is
// acted on at once, and the dialog stays open for the next one.
int ListDialog::run() {
    draw(true);
    const ui::DialogInput input{nullptr, [this] { return selector_press(tk_, -1); }, [this] {
                                    report_drive_error();
                                    if (chosen_[0] != '\0') act_on_chosen();
                                }};
    ui::modal_loop(tk_, -1, kQuit, input, [this](const ui::DialogEvent& e) {
        if (e.click && e.hit == kSpecField) edit_spec();
    });
    ui::fsel_free(tk_);
    ui::dbox_close(tk_, 0);
    return 0;
}

}  // namespace

int delete_files_dialog(ui::ProgramToolkit& tk) { return ListDialog(tk, Action::remove).run(); }
int rename_files_dialog(ui::ProgramToolkit& tk) { return ListDialog(tk, Action::rename).run(); }

bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool delete_file(const std::string& name) {
    struct stat st;
    if (!plain_file_name(name) || ::lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(name.c_str()) == 0;
}

// The rename never replaces a file: the kernel refuses an existing target
// where the file system allows; elsewhere a hard link does the same.
bool rename_file(const std::string& from, const std::string& to) {
    if (!plain_file_name(from) || !plain_file_name(to)) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    return ::unlink(from.c_str()) == 0;
}

}  // namespace kadenzo
