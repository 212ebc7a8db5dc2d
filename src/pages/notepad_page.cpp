// The notepad's frame: building the page and its loop.
#include "pages/notepad_page.h"

#include "files/undo_keys.h"
#include "pages/notepad_layout.h"
#include "ui/dbox.h"
#include "ui/input.h"
#include "ui/menu_bar.h"

namespace kadenzo::pages {

namespace {

// Keys that type (characters, Backspace, Enter) join one undo step until a
// pause; a cursor key or a click ends the run.
bool typed(int code, bool extended) { return !extended && (code >= 32 || code == 8 || code == 13); }

}  // namespace

// Only keeps the references and moves the services in; the page's state is set up by run, not
// here.
NotepadPage::NotepadPage(ui::Toolkit& tk, Playback& pb, pattern::PageServices services)
    : tk_(tk), pb_(pb), services_(std::move(services)) {}

int NotepadPage::run() {
    cursor_ = {};
    cursor_shown_ = false;
    ctx().settings.current_page = page_value(PageId::notepad);
    // The toolkit keeps this callback under the notepad's page slot and calls it with a rectangle
    // and flags; it captures this page object.
    tk_.page_redraw[page_value(PageId::notepad)] = [this](const gfx::Rect* rect, int flags) { redraw(rect, flags); };
    ui::mbar_build(tk_);
    ui::sbox_open(tk_, 2);
    ui::sbox_rect(tk_, kNoteAreaText, kNoteTextArea.x1, kNoteTextArea.y1, kNoteTextArea.x2, kNoteTextArea.y2);
    // The cursor position is set before the first full redraw.
    place_cursor(cursor_);
    const gfx::Rect screen = gfx::full_screen();
    // This call, made before the loop, passes no typing flag, unlike the calls made for keys in
    // step.
    note_action(tk_, pb_, services_);
    redraw(&screen, 0);
    // step returns -1 both to stay and after a quit request, so the loop ends only when it yields
    // a page number of 0 or more.
    for (;;) {
        const int next = step();
        if (next >= 0) return next;
    }
}

int NotepadPage::step() {
    // A pending quit request is handed to the service if one is set, and the page stays.
    if (ui::quit_requested(tk_)) {
        if (services_.answer_quit_request) services_.answer_quit_request();
        return -1;
    }
    ui::tick(tk_);
    if (ui::poll_key(tk_)) {
        // An undo key is handled completely here and never reaches on_key. The whole screen is
        // redrawn because the undone step may have changed any line.
        if (undo_key(tk_, pb_, services_, tk_.key_code, tk_.extended_key != 0)) {
            const gfx::Rect screen = gfx::full_screen();
            redraw(&screen, 0);
            return -1;
        }
        // This is worked out from the key before on_key runs, and passed on to note_action
        // afterwards.
        const bool typing = typed(tk_.key_code, tk_.extended_key != 0);
        const int next = on_key(tk_.key_code, tk_.extended_key != 0);
        note_action(tk_, pb_, services_, typing);
        return next;
    }
    // The mouse is read only when no key was waiting, so at most one input is handled per pass.
    if (const int buttons = ui::read_mouse(tk_); buttons != 0) {
        const int next = on_mouse(buttons);
        note_action(tk_, pb_, services_);
        return next;
    }
    // idle runs only on a pass that had neither a key nor a button.
    ui::idle(tk_);
    return -1;
}

}  // namespace kadenzo::pages
