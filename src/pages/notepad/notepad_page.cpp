// The notepad's frame: building the page and its place in the page loop.
#include "pages/notepad/notepad_page.h"

#include "pages/base/editing_page.h"
#include "pages/notepad/notepad_layout.h"
#include "toolkit/dbox.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::pages {

NotepadPage::NotepadPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services)
    : EditingPage(tk, PageId::notepad, pb, std::move(services)) {}

// cursor_shown_ is cleared so that redraw's show_cursor inverts a new cell and does not invert a
// stale one back. The area list holds two entries: the text area, and the cursor cell that
// place_cursor sets.
void NotepadPage::open() {
    cursor_ = {};
    cursor_shown_ = false;
    ui::mbar_build(tk_);
    ui::sbox_open(tk_, 2);
    ui::sbox_rect(tk_, kNoteAreaText, kNoteTextArea.x1, kNoteTextArea.y1, kNoteTextArea.x2, kNoteTextArea.y2);
    place_cursor(cursor_);
    const gfx::Rect screen = gfx::full_screen();
    redraw(&screen, 0);
}

// Plain codes from 32 upward, Backspace (8) and Enter (13) count as typing; every extended key
// does not.
bool NotepadPage::typing_key(int code, bool extended) const {
    return !extended && (code >= 32 || code == 8 || code == 13);
}

// An undo can change any line, so the whole screen is drawn again.
void NotepadPage::after_undo() {
    const gfx::Rect screen = gfx::full_screen();
    redraw(&screen, 0);
}

}  // namespace kadenzo::pages
