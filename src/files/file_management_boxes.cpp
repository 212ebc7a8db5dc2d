// The two small boxes of file management: the question before a file is
// deleted (Enter means "Yes" here) and the entry of a file's new name.
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "files/file_management.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/draw.h"
#include "ui/entry.h"
#include "ui/input.h"

namespace kadenzo {

namespace {

// Wide enough for a name of kNewNameChars characters in the entry field.
const gfx::Rect kBox(150, 163, 546, 258);

// Puts back what the box covered, or erases it and reports the loss.
void close_box(ui::Toolkit& tk, const std::vector<uint8_t>& saved, bool& lost) {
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
void draw_name(ui::Toolkit& tk, const gfx::Rect& r, const std::string& name) {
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

int delete_answer(ui::Toolkit& tk) {
    for (;;) {
        if (ui::quit_requested(tk)) return 0;  // nobody left to answer: keep the file
        if (ui::poll_key(tk)) {
            if (tk.extended_key) continue;
            const int k = tk.key_code;
            if (k == platform::KEY_ENTER || k == 'Y' || k == 'y') return 1;
            if (k == platform::KEY_ESCAPE || k == 'N' || k == 'n') return 0;
            continue;
        }
        if (ui::wait_click(tk) & platform::BUTTON_LEFT) {
            if (ui::mouse_in(tk, kNo)) return 0;
            if (ui::mouse_in(tk, kYes)) return 1;
            continue;
        }
        ui::idle(tk);
    }
}

const gfx::Rect kOldName(224, 228, 536, 241);
const gfx::Rect kNewName(224, 209, 536, 224);
const gfx::Rect kCancel(276, 179, 356, 196);
const gfx::Rect kRename(366, 179, 446, 196);

enum class RenameRequest { none, rename, cancel };

RenameRequest rename_request(ui::Toolkit& tk, std::span<char> typed) {
    if (ui::quit_requested(tk)) return RenameRequest::cancel;
    const int key = ui::getchar(tk, kNewName, kNewNameChars, typed);
    if (key == platform::KEY_ENTER) return RenameRequest::rename;
    if (key == platform::KEY_ESCAPE) return RenameRequest::cancel;
    if (key != 0) return RenameRequest::none;
    if (ui::read_mouse(tk) & platform::BUTTON_LEFT) {
        ui::wait_click(tk);
        if (ui::mouse_in(tk, kRename)) return RenameRequest::rename;
        if (ui::mouse_in(tk, kCancel)) return RenameRequest::cancel;
        return RenameRequest::none;
    }
    ui::idle(tk);
    return RenameRequest::none;
}

}  // namespace

int confirm_delete(ui::Toolkit& tk, const std::string& name, bool& lost) {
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

int rename_box(ui::Toolkit& tk, const std::string& name, bool& lost) {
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
    int result = 0;
    for (;;) {
        const RenameRequest request = rename_request(tk, typed);
        if (request == RenameRequest::cancel) break;
        if (request != RenameRequest::rename) continue;
        const std::string to(typed.data(), ::strnlen(typed.data(), typed.size()));
        if (rename_file(name, to)) {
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
