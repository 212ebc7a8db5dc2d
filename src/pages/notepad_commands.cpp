// Keys and menu entries of the notepad: editing keys go to the text, the
// Alt keys and the Files menu save the text as a file or quit, and the
// Page menu and Alt-F1..Alt-F3 go to the other pages.
#include "files/file_dialog.h"
#include "pages/notepad_layout.h"
#include "pages/notepad_page.h"
#include "platform/keys.h"
#include "playback/transport.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/menu_ids.h"

namespace kadenzo::pages {

namespace nm = ui::notepad_menu;

ui::NextPage NotepadPage::on_key(int code, bool extended) {
    ctx().settings.work_changed = 1;  // every key counts as an edit
    if (extended) {
        if (code >= platform::SCAN_ALT_F1 && code <= platform::SCAN_ALT_F1 + 2) return page_at(code - platform::SCAN_ALT_F1);
        if (code == platform::letter_scan_code('S')) {
            save_text();
            return ui::kStay;
        }
        if (code == platform::letter_scan_code('Q')) {
            quit();
            return ui::kStay;
        }
    }
    NoteCursor c = cursor_;
    hide_cursor();
    const NoteChange change = notepad_key(text(), c, code, extended);
    switch (change.what) {
    case NoteChange::line: draw_line(change.first); break;
    case NoteChange::from_line:
        ui::erase_box(tk_, lines_strip(tk_, change.first));
        draw_lines(change.first);
        break;
    case NoteChange::all: ui::erase_inside(tk_, kNoteTextArea); break;
    case NoteChange::none: break;
    }
    place_cursor(c);
    show_cursor();
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage NotepadPage::on_menu(int menu, int item) {
    if (menu == nm::kPage && item >= 0 && item != PageId::notepad) return page_at(item);
    if (menu != nm::kFiles) return ui::kStay;
    if (item == nm::files::kSaveText) save_text();
    if (item == nm::files::kQuit) quit();
    return ui::kStay;
}

void NotepadPage::save_text() {
    file_command(tk_, FILE_SAVE_NOTEPAD, services_.files);
    ui::present(tk_);
}

void NotepadPage::quit() {
    stop_playback(pb_);
    if (services_.quit_command) services_.quit_command();
}

}  // namespace kadenzo::pages
