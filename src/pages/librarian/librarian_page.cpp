// The librarian's frame: building the page and its loop.
#include "pages/librarian/librarian_page.h"

#include "pages/base/editing_page.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::pages {

// The tempo slider receives the tempo number's id, its rectangle and that rectangle's inside, plus
// the slider's rectangle.
LibrarianPage::LibrarianPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services,
                             ui::PageDialogs dialogs)
    : EditingPage(tk, PageId::librarian, pb, std::move(services)),
      dialogs_(std::move(dialogs)),
      tempo_(tk, pb,
             TempoPlace{kAreaLibTempoNumber, library_area(kAreaLibTempoNumber),
                        library_area(kAreaLibTempoNumber).inside(), library_area(kAreaLibTempoSlider)}) {}

void LibrarianPage::open() {
    // The viewed list starts blank on each opening until a file is viewed.
    for (auto& name : ctx().vname) name.fill('\0');
    pb_.view = TransportView{};
    // The playback view may call this at any time, so it draws only while the librarian is the
    // current page.
    pb_.view.tempo_control = [this] {
        if (ctx().settings.current_page == PageId::librarian) tempo_.draw();
    };
    ui::mbar_build(tk_);
    register_library_areas(tk_);
    // The lists are reset only after the areas are registered, and before the full redraw that
    // draws their rows and thumbs.
    first_ = {0, 0};
    tempo_.opened();
    const gfx::Rect screen = gfx::full_screen();
    redraw(&screen, 0);
}

void LibrarianPage::after_undo() {
    // The whole screen is redrawn with no flags, whatever the undo changed.
    const gfx::Rect screen = gfx::full_screen();
    redraw(&screen, 0);
}

}  // namespace kadenzo::pages
