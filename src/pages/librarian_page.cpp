// The librarian's frame: building the page and its loop.
#include "pages/librarian_page.h"

#include "files/undo_keys.h"
#include "ui/input.h"
#include "ui/menu_bar.h"

namespace kadenzo::pages {

// Only references to the toolkit and the playback are kept, so both must outlive the page.
LibrarianPage::LibrarianPage(ui::Toolkit& tk, Playback& pb, pattern::PageServices services,
                             ui::PageDialogs dialogs)
    : tk_(tk), pb_(pb), services_(std::move(services)), dialogs_(std::move(dialogs)) {}

int LibrarianPage::run() {
    for (auto& name : ctx().vname) name.fill('\0');
    // The current page is set first, so the tempo_control callback below draws on this page.
    ctx().settings.current_page = page_value(PageId::librarian);
    // The toolkit's per-page redraw slot lets others ask this page to redraw a rectangle with
    // flags.
    tk_.page_redraw[page_value(PageId::librarian)] = [this](const gfx::Rect* rect, int flags) { redraw(rect, flags); };
    pb_.view = TransportView{};
    pb_.view.tempo_control = [this] {
        if (ctx().settings.current_page == PageId::librarian) draw_tempo_control();
    };
    ui::mbar_build(tk_);
    register_library_areas(tk_);
    first_ = {0, 0};
    // -1 marks that no tempo preview is on screen.
    hover_y_ = -1;
    const gfx::Rect screen = gfx::full_screen();
    note_action(tk_, pb_, services_);
    redraw(&screen, 0);
    // Each pass returns -1 to stay; any value of 0 or more is the next page.
    for (;;) {
        const int next = step();
        if (next >= 0) return next;
    }
}

int LibrarianPage::step() {
    if (ui::quit_requested(tk_)) {
        if (services_.answer_quit_request) services_.answer_quit_request();
        return -1;
    }
    ui::tick(tk_);
    if (ui::poll_key(tk_)) {
        // An undo key is consumed here: the screen is redrawn in full and the key never reaches
        // on_key.
        if (undo_key(tk_, pb_, services_, tk_.key_code, tk_.extended_key != 0)) {
            const gfx::Rect screen = gfx::full_screen();
            redraw(&screen, 0);
            return -1;
        }
        const bool typing = false;
        const int next = on_key(tk_.key_code, tk_.extended_key != 0);
        note_action(tk_, pb_, services_, typing);
        return next;
    }
    // Mouse handling runs only when some button is down.
    if (const int buttons = ui::read_mouse(tk_); buttons != 0) {
        const int next = on_mouse(buttons);
        note_action(tk_, pb_, services_);
        return next;
    }
    // With no key and no button, only the tempo hover preview is updated before idling.
    hover_tempo();
    ui::idle(tk_);
    return -1;
}

}  // namespace kadenzo::pages
