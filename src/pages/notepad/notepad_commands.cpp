// Keys and menu entries of the notepad: one command table serves the bar and
// the Alt keys (saving the text as a file, quitting, the moves to other
// pages); the other keys edit the text.
#include "dialogs/files/file_dialog.h"
#include "pages/notepad/notepad_layout.h"
#include "pages/notepad/notepad_page.h"
#include "platform/keys.h"
#include "engine/transport.h"
#include "shell/commands.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "shell/menu_ids.h"

namespace kadenzo::pages {

namespace nm = ui::notepad_menu;

ui::NextPage NotepadPage::on_key(int code, bool extended) {
    ctx().settings.work_changed = 1;  // every key counts as an edit
    if (const auto* command = ui::command_for_key(commands(), {code, extended})) return command->action(*this);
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

// The Files menu and its Alt keys; the Page menu and Alt-F1..Alt-F4.
std::span<const ui::Command<NotepadPage>> NotepadPage::commands() {
    using P = NotepadPage;
    using C = ui::Command<P>;
    static constexpr std::array files{
        C{nm::kFiles, nm::files::kSaveText, ui::alt_key('S'), [](P& p) { p.save_text(); return ui::kStay; }},
        C{nm::kFiles, nm::files::kQuit, ui::alt_key('Q'), [](P& p) { p.quit(); return ui::kStay; }},
    };
    static constexpr auto table = ui::join_rows(files, ui::page_move_rows<P, &P::go_to_page>(nm::kPage));
    return table;
}

void NotepadPage::save_text() {
    file_command(tk_, FILE_SAVE_NOTEPAD, services_.files);
    ui::present(tk_);
}

ui::NextPage NotepadPage::go_to_page(PageId page) { return page; }

void NotepadPage::quit() {
    stop_playback(pb_);
    if (services_.quit_command) services_.quit_command();
}

}  // namespace kadenzo::pages
