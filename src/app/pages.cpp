// Registering the pages: each page object gets what it needs from the
// program (toolkit, playback, the services of quitting, asking and files).
#include "app/pages.h"

#include "app/page_dialogs.h"
#include "app/program.h"
#include "interface/interface_page.h"
#include "midiload/smf_load_page.h"
#include "pages/librarian_page.h"
#include "pages/notepad_page.h"
#include "pattern/kit_dialogs.h"
#include "pattern/metric_structure_dialog.h"
#include "pattern/pattern_page.h"
#include "score/score_page.h"
#include "ui/busy.h"

namespace kadenzo {

namespace {

pattern::PageServices page_services(Program& program) {
    pattern::PageServices s;
    s.ask_save_work = [&program](std::string_view label) { return program.ask_save_work(label); };
    s.quit_command = [&program] { program.quit_command(); };
    s.answer_quit_request = [&program] { program.answer_quit_request(); };
    s.files = program.file_services();
    s.undo = &program.undo;
    return s;
}

class PatternPageEntry final : public Page {
public:
    explicit PatternPageEntry(Program& program) : page_(*program.tk, *program.playback, page_services(program), make_page_dialogs(program)) {}
    int run(Program&, int) override { return page_.run(); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    pattern::PatternPage page_;
};

class ScorePageEntry final : public Page {
public:
    explicit ScorePageEntry(Program& program)
        : page_(*program.tk, *program.playback, page_services(program), make_page_dialogs(program)) {}
    int run(Program&, int) override { return page_.run(); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    ScorePage page_;
};

class LibrarianPageEntry final : public Page {
public:
    explicit LibrarianPageEntry(Program& program)
        : page_(*program.tk, *program.playback, page_services(program), make_page_dialogs(program)) {}
    int run(Program&, int) override { return page_.run(); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    pages::LibrarianPage page_;
};

class NotepadPageEntry final : public Page {
public:
    explicit NotepadPageEntry(Program& program) : page_(*program.tk, *program.playback, page_services(program)) {}
    int run(Program&, int) override { return page_.run(); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    pages::NotepadPage page_;
};

class InterfacePageEntry final : public Page {
public:
    explicit InterfacePageEntry(Program& program) : page_(*program.tk, *program.playback, interface_services(program)) {}
    int run(Program&, int previous) override { return page_.run(previous); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    static iface::InterfaceServices interface_services(Program& program) {
        iface::InterfaceServices s;
        s.driver_dir = program.driver_directory();
        s.answer_quit_request = [&program] { program.answer_quit_request(); };
        return s;
    }
    iface::InterfacePage page_;
};

// The design dialogs come from the pattern library, which the import page
// does not depend on; the busy indicator shows while the import runs.
midiload::SmfLoadServices smf_load_services(Program& program) {
    midiload::SmfLoadServices s;
    s.files = program.file_services();
    s.design_meter = pattern::metric_structure_dialog;
    s.design_kit = pattern::kit_design_dialog;
    s.busy_show = [](ui::Toolkit& tk, std::string_view text) { ui::busy_show(tk, text); };
    s.busy_hide = [](ui::Toolkit& tk) { return ui::busy_hide(tk); };
    s.answer_quit_request = [&program] { program.answer_quit_request(); };
    return s;
}

class SmfLoadPageEntry final : public Page {
public:
    explicit SmfLoadPageEntry(Program& program) : page_(*program.tk, smf_load_services(program)) {}
    int run(Program&, int previous) override { return page_.run(previous); }
    void redraw(const gfx::Rect* rect, int flags) override { page_.redraw(rect, flags); }

private:
    midiload::SmfLoadPage page_;
};

}  // namespace

void register_pages(Program& program) {
    if (!program.tk || !program.playback) return;
    program.set_page(page_value(PageId::pattern), std::make_unique<PatternPageEntry>(program));
    program.set_page(page_value(PageId::score), std::make_unique<ScorePageEntry>(program));
    program.set_page(page_value(PageId::librarian), std::make_unique<LibrarianPageEntry>(program));
    program.set_page(page_value(PageId::notepad), std::make_unique<NotepadPageEntry>(program));
    program.set_page(page_value(PageId::midi_load), std::make_unique<SmfLoadPageEntry>(program));
    program.set_page(page_value(PageId::interface), std::make_unique<InterfacePageEntry>(program));
}

}  // namespace kadenzo
