// "That file already exists." / "Do you want to replace it?"
#include "toolkit/confirm_replace.h"

#include <sys/stat.h>

#include <vector>

#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo::ui {

namespace {

const gfx::Rect kReplaceBox(210, 188, 510, 288);
const gfx::Rect kYes(250, 210, 350, 227);
const gfx::Rect kNo(370, 208, 470, 229);

// A save would replace something: a file (not a directory) of that name.
bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void draw_question(Toolkit& tk, std::vector<uint8_t>& saved) {
    save_under(tk, kReplaceBox, saved, 3);
    draw_text(tk, 261, 261, "That file already exists.");
    draw_text(tk, 257, 247, "Do you want to replace it?");
    frame_box(tk, kYes, 1);
    draw_label(tk, kYes, "Yes");
    frame_box(tk, kNo, 3);
    draw_label(tk, kNo.shrunk(2), "No!");
}

// The answer: 0 replace, 1 keep. Every key answers, and only "Y" replaces:
// Enter and Escape keep the file, and so does a window closed or a script ended.
int wait_answer(Toolkit& tk) {
    const bool replace = modal_wait(tk, DialogInput{}, [&tk](const DialogEvent& e) {
        if (e.click && mouse_in(tk, kYes)) return ModalStep::ok;
        if (e.click) return mouse_in(tk, kNo) ? ModalStep::cancel : ModalStep::stay;
        if (e.right) return ModalStep::stay;
        return e.is_key('y') || e.is_key('Y') ? ModalStep::ok : ModalStep::cancel;
    });
    return replace ? 0 : 1;
}

}  // namespace

int confirm_replace(Toolkit& tk, const std::string& path, int& redraw) {
    redraw = 0;
    if (!file_exists(path)) return 0;
    std::vector<uint8_t> saved;
    draw_question(tk, saved);
    const int answer = wait_answer(tk);
    if (!saved.empty()) {
        tick(tk);
        tk.kit.restore_rect(kReplaceBox, saved);
    } else {
        erase_box(tk, kReplaceBox);
        redraw = 1;
    }
    tick(tk);
    return answer;
}

}  // namespace kadenzo::ui
