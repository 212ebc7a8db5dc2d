// The two small boxes of file management: the question before a file is
// deleted (Enter means "Yes" here) and the entry of a file's new name.
#include <array>
#include <cstring>
#include <vector>

#include "dialogs/files/file_management.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

// Wide enough for a name of kNewNameChars characters in the entry field.
const gfx::Rect kBox(150, 163, 546, 258);

// Puts back what the box covered, or erases it and reports the loss.
void close_box(ui::ProgramToolkit& tk, const std::vector<uint8_t>& saved, bool& lost) {
    ui::tick(tk);
    if (!saved.empty()) {
        ui::restore_under(tk, kBox, saved);
    } else {
        ui::erase_box(tk, kBox);
        lost = true;
    }
    ui::tick(tk);
}

// A name longer than the field is shown cut, ending in "~" as the listing
// does; the file acted on is the whole name.
void draw_name(ui::ProgramToolkit& tk, const gfx::Rect& r, const std::string& name) {
    std::string shown = name;
    const int room = r.x2 - r.x1 - 2 * ui::text_width(tk, " ");
    while (shown.size() > 1 && ui::text_width(tk, shown) > room) shown = shown.substr(0, shown.size() - 2) + "~";
    ui::draw_label(tk, r, shown);
    ui::invert_inside(tk, r);
}

const gfx::Rect kDeleteText(260, 223, 460, 234);
const gfx::Rect kDeleteName(160, 207, 536, 220);
const gfx::Rect kNo(275, 178, 357, 197);
const gfx::Rect kYes(366, 179, 446, 196);

bool is_one_of(const ui::DialogEvent& e, char upper) {
    return e.is_key(upper) || e.is_key(upper - 'A' + 'a');
}

// Enter or "Y" delete, Escape or "N" keep; a quit keeps the file, as nobody
// is left to answer.
int delete_answer(ui::ProgramToolkit& tk) {
    return ui::modal_loop(tk, -1, -1, [&tk](const ui::DialogEvent& e) {
        if (is_one_of(e, 'Y') || (e.click && ui::mouse_in(tk, kYes))) return ui::ModalStep::ok;
        if (is_one_of(e, 'N') || (e.click && ui::mouse_in(tk, kNo))) return ui::ModalStep::cancel;
        return ui::ModalStep::stay;
    }) ? 1 : 0;
}

const gfx::Rect kOldName(224, 228, 536, 241);
const gfx::Rect kNewName(224, 209, 536, 224);
const gfx::Rect kCancel(276, 179, 356, 196);
const gfx::Rect kRename(366, 179, 446, 196);

}  // namespace

int confirm_delete(ui::ProgramToolkit& tk, const std::string& name, bool& lost) {
    std::vector<uint8_t> saved;
    ui::save_under(tk, kBox, saved, 3);
    ui::draw_label(tk, kDeleteText, "Do you want to delete");
    draw_name(tk, kDeleteName, name);
    ui::frame_box(tk, kNo, 2);
    ui::draw_label(tk, kNo.shrunk(1), "No!");
    ui::frame_box(tk, kYes, 1);
    ui::draw_label(tk, kYes, "Yes");
    const int answer = delete_answer(tk);
    close_box(tk, saved, lost);
    return answer;
}

int rename_box(ui::ProgramToolkit& tk, const std::string& name, bool& lost) {
    std::vector<uint8_t> saved;
    ui::save_under(tk, kBox, saved, 3);
    ui::draw_text(tk, 160, 231, "Rename:");
    draw_name(tk, kOldName, name);
    ui::draw_text(tk, 192, 213, "To:");
    ui::frame_box(tk, kNewName, 1);
    for (const auto& [r, label] : {std::pair{kCancel, "Cancel"}, std::pair{kRename, "Rename"}}) {
        ui::frame_box(tk, r, 1);
        ui::draw_label(tk, r, label);
    }
    std::array<char, kNewNameChars + 1> typed{};
    const ui::TextField field{kNewName, kNewNameChars, typed};
    ui::DialogInput input;
    input.field = &field;
    const auto buttons = [&tk](const ui::DialogEvent& e) {
        if (e.click && ui::mouse_in(tk, kRename)) return ui::ModalStep::ok;
        if (e.click && ui::mouse_in(tk, kCancel)) return ui::ModalStep::cancel;
        return ui::ModalStep::stay;
    };
    // Enter or "Rename" try the name; a name refused shows "Can't" and the
    // field takes another.
    int result = 0;
    while (ui::modal_loop(tk, -1, -1, input, buttons)) {
        if (rename_file(name, std::string(typed.data(), ::strnlen(typed.data(), typed.size())))) {
            result = 1;
            break;
        }
        typed.fill('\0');
        ui::draw_field(tk, kNewName, "Can't");
    }
    close_box(tk, saved, lost);
    return result;
}

}  // namespace kadenzo
