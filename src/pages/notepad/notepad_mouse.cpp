// The mouse on the notepad: the menu bar, and a left click in the text area
// that puts the cursor on the character under the pointer.
#include "pages/notepad/notepad_layout.h"
#include "pages/notepad/notepad_page.h"
#include "platform/platform.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_track.h"

namespace kadenzo::pages {

ui::NextPage NotepadPage::on_mouse(int buttons) {
    if ((buttons & platform::BUTTON_LEFT) && ui::menu_title_at(tk_.mbar, tk_.mouse_x, tk_.mouse_y) >= 0) {
        ui::mbar_track(tk_);
        return ui::run_menu_choice(*this, commands(), tk_.mbar);
    }
    const int first = ui::wait_click(tk_);
    if (!(first & platform::BUTTON_LEFT) || !ui::mouse_in(tk_, kNoteTextArea)) return ui::kStay;
    place_cursor(position_at(tk_, text(), cursor_, tk_.mouse_x, tk_.mouse_y));
    ui::present(tk_);
    return ui::kStay;
}

}  // namespace kadenzo::pages
