// The loop of the file dialogs: the name field and the file selector feed
// the name, Enter or the action button try the action, Escape, Cancel or a
// quit close the box; after every pass a directory the selector could not
// read is reported.
#include "dialogs/file_select/file_select.h"

#include <cstring>

#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/fsel.h"

namespace kadenzo {

namespace {

constexpr int kNameChars = kFileNameSize - 1;
constexpr int kDriveError = 9;

}  // namespace

std::optional<ui::DialogEvent> selector_press(ui::ProgramToolkit& tk, int confirm_button) {
    int confirm = 0;
    ui::DialogEvent e;
    e.click = true;
    if (ui::fsel_mouse(tk, confirm) != 4) {
        if (!confirm || confirm_button < 0) return std::nullopt;
        e.hit = confirm_button;
        return e;
    }
    e.hit = ui::dbox_hit(tk);
    return e;
}

std::string FileSelectDialog::name() const {
    return std::string(name_.data(), ::strnlen(name_.data(), name_.size()));
}

void FileSelectDialog::draw(bool first) {
    if (first) {
        layout();
        ui::dbox_draw(tk_, 1, ui::kDialogFrames, look_.title);
    } else {
        ui::erase_box(tk_, tk_.dbox.box);
        ui::frame_box(tk_, tk_.dbox.box, ui::kDialogFrames);
        ui::dbox_draw(tk_, 0, ui::kDialogFrames, look_.title);
    }
    draw_parts();
    ui::draw_text(tk_, look_.label_x, look_.label_y, "Filename");
    ui::draw_field(tk_, field(), name());
    ui::fsel_open(tk_, look_.selector_x, look_.selector_y, name_, look_.mask1, look_.mask2, &field());
}

void FileSelectDialog::report_drive_error() {
    if (tk_.critical_error != 2) return;
    tk_.critical_error = 0;
    if (message(kDriveError)) draw(false);
}

// The action with its button shown pressed: the flags when it was carried
// out, else the dialog shows why and goes on.
std::optional<int> FileSelectDialog::carry_out() {
    ui::invert_inside(tk_, button(kFileAction));
    const FileOutcome outcome = act();
    ui::invert_inside(tk_, button(kFileAction));
    if (outcome.what == FileOutcome::done) return outcome.flags;
    if (outcome.redraw) draw(false);
    if (outcome.what == FileOutcome::failed) {
        name_.fill('\0');
        ui::draw_field(tk_, field(), outcome.failure);
    }
    return std::nullopt;
}

void FileSelectDialog::close(int flags) {
    ui::fsel_free(tk_);
    ui::dbox_close(tk_, flags);
}

std::optional<int> FileSelectDialog::run() {
    draw(true);
    const ui::TextField name_field{field(), kNameChars, name_};
    const ui::DialogInput input{&name_field, [this] { return selector_press(tk_, kFileAction); },
                                [this] { report_drive_error(); }};
    const auto own_event = [this](const ui::DialogEvent& e) { on_event(e); };
    while (ui::modal_loop(tk_, kFileAction, kFileCancel, input, own_event)) {
        if (const std::optional<int> flags = carry_out()) {
            close(*flags);
            return flags;
        }
    }
    close(0);
    return std::nullopt;
}

}  // namespace kadenzo
