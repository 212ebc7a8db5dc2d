// "That file already exists." / "Do you want to replace it?"
#include "ui/confirm_replace.h"

#include <sys/stat.h>

#include <vector>

#include "platform/keys.h"
#include "ui/draw.h"
#include "ui/input.h"

namespace kadenzo::ui {

namespace {

const gfx::Rect kBox(210, 188, 510, 288);
const gfx::Rect kYes(250, 210, 350, 227);
const gfx::Rect kNo(370, 208, 470, 229);

// A save would replace something: a file (not a directory) of that name.
bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void draw_question(Toolkit& tk, std::vector<uint8_t>& saved) {
    save_under(tk, kBox, saved, 3);
    draw_text(tk, 261, 261, "That file already exists.");
    draw_text(tk, 257, 247, "Do you want to replace it?");
    frame_box(tk, kYes, 1);
    draw_label(tk, kYes, "Yes");
    frame_box(tk, kNo, 3);
    draw_label(tk, kNo.shrunk(2), "No!");
}

// The answer: 0 replace, 1 keep. A window closed or a script ended keeps the file.
int wait_answer(Toolkit& tk) {
    for (;;) {
        if (quit_requested(tk)) return 1;
        if (poll_key(tk)) {
            const bool yes = !tk.extended_key && (tk.key_code == 'y' || tk.key_code == 'Y');
            return yes ? 0 : 1;
        }
        if (wait_click(tk) == platform::BUTTON_LEFT) {
            if (mouse_in(tk, kYes)) return 0;
            if (mouse_in(tk, kNo)) return 1;
            continue;
        }
        idle(tk);
    }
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
        tk.kit.restore_rect(kBox, saved);
    } else {
        erase_box(tk, kBox);
        redraw = 1;
    }
    tick(tk);
    return answer;
}

}  // namespace kadenzo::ui
