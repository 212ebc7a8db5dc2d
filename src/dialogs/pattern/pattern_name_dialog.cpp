// "Edit Pattern Name": the field opens at once with the name and takes typing
// until Enter, Esc or a click on "OK" or "Cancel". An emptied name is not
// taken: the pattern keeps the one it had.
#include <array>
#include <cstring>
#include <string>

#include "gfx/patterns.h"
#include "dialogs/pattern/display_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

constexpr int kNameCancel = 0;
constexpr int kNameOk = 1;
constexpr int kNameChars = 23;
const gfx::Rect kField(248, 150, 470, 165);
const gfx::Rect kShadow(252, 148, 473, 162);

}  // namespace

int pattern_name_dialog(ui::ProgramToolkit& tk, int p) {
    if (p < 0 || p >= kPatternCount) return 0;
    auto& name = tk.ctx.patterns[p].name;
    std::array<char, kNameChars + 1> text{};
    std::memcpy(text.data(), name.data(), strnlen(name.data(), kNameChars));

    ui::dbox_open(tk, 2, 218, 86, 503, 226);
    ui::dbox_button(tk, kNameCancel, 275, 106, 355, 123, "Cancel");
    ui::dbox_button(tk, kNameOk, 365, 106, 445, 123, "OK");
    ui::dbox_draw(tk, 1, 3, "Edit Pattern Name");
    ui::draw_text(tk, 289, 182, "Enter new name for");
    ui::draw_text(tk, 325, 171, "Pattern " + std::to_string(p + 1));
    ui::fill_inside(tk, kShadow, gfx::PATTERN_SOLID);
    ui::frame_box(tk, kShadow, 1);
    ui::erase_box(tk, kField);
    ui::frame_box(tk, kField, 1);
    ui::draw_field(tk, kField, std::string_view(text.data(), strnlen(text.data(), kNameChars)));

    const ui::TextField field{kField, kNameChars, text};

    ui::DialogInput input;

    input.field = &field;
    if (ui::modal_loop(tk, kNameOk, kNameCancel, input, ui::ModalHandler{}) && text[0] != '\0') {
        name.fill('\0');
        std::memcpy(name.data(), text.data(), strnlen(text.data(), kNameChars));
        tk.ctx.settings.work_changed = 1;
    }
    ui::dbox_close(tk, 0);
    return 0;
}

}  // namespace kadenzo::pattern
