// Registering the pages: each page object gets what it needs from the
// program (toolkit, playback, the services of quitting, asking and files).
#include "app/pages.h"

#include "app/page_dialogs.h"
#include "app/program.h"
#include "pages/interface/interface_page.h"
#include "pages/midiload/smf_load_page.h"
#include "pages/librarian/librarian_page.h"
#include "pages/notepad/notepad_page.h"
#include "dialogs/pattern/kit_dialogs.h"
#include "dialogs/pattern/metric_structure_dialog.h"
#include "pages/pattern/pattern_page.h"
#include "pages/score/score_page.h"
#include "toolkit/busy.h"

namespace kadenzo {

namespace {

// Each call builds a fresh set whose lambdas capture the program by reference, so they are valid
// only while the Program lives. The undo pointer is the program's single history, so every page
// built with it shares one undo and redo.
PageServices page_services(Program& program) {
    PageServices s;
    s.ask_save_work = [&program](std::string_view label) { return program.ask_save_work(label); };
    s.quit_command = [&program] { program.quit_command(); };
    s.answer_quit_request = [&program] { program.answer_quit_request(); };
    s.files = program.file_services();
    s.undo = &program.undo;
    return s;
}

// The interface page gets only the driver directory (the start-up settings folder) and the answer
// to a quit request.
iface::InterfaceServices interface_services(Program& program) {
    iface::InterfaceServices s;
    s.driver_dir = program.driver_directory();
    s.answer_quit_request = [&program] { program.answer_quit_request(); };
    return s;
}

// The design dialogs come from the pattern library, which the import page
// does not depend on; the busy indicator shows while the import runs.
midiload::SmfLoadServices smf_load_services(Program& program) {
    midiload::SmfLoadServices s;
    s.files = program.file_services();
    s.design_meter = pattern::metric_structure_dialog;
    s.design_kit = pattern::kit_design_dialog;
    s.busy_show = [](ui::ProgramToolkit& tk, std::string_view text) { ui::busy_show(tk, text); };
    s.busy_hide = [](ui::ProgramToolkit& tk) { return ui::busy_hide(tk); };
    s.answer_quit_request = [&program] { program.answer_quit_request(); };
    // The page gets a copy taken now. A change comes back through keep_share_measures, which
    // writes it into startup and rewrites kadenzo.ini, so the next build sees it.
    s.share_measures = program.startup.share_measures;
    s.keep_share_measures = [&program](bool on) {
        program.startup.share_measures = on;
        program.keep_settings();
    };
    return s;
}

}  // namespace

void register_pages(Program& program) {
    // Without a toolkit or playback, no real page is registered. Program::page then fills each
    // page number with a plain page on first use.
    if (!program.tk || !program.playback) return;
    ui::ProgramToolkit& tk = *program.tk;
    Playback& pb = *program.playback;
    // Every page gets its own services and dialog hooks from separate calls. set_page also
    // registers the page's redraw with the toolkit.
    program.set_page(PageId::pattern, std::make_unique<pattern::PatternPage>(tk, pb, page_services(program),
                                                                            make_page_dialogs(program)));
    program.set_page(PageId::score,
                     std::make_unique<ScorePage>(tk, pb, page_services(program), make_page_dialogs(program)));
    program.set_page(PageId::librarian, std::make_unique<pages::LibrarianPage>(tk, pb, page_services(program),
                                                                              make_page_dialogs(program)));
    // The notepad, import and interface pages take no dialog hooks, and the import page takes no
    // playback either.
    program.set_page(PageId::notepad, std::make_unique<pages::NotepadPage>(tk, pb, page_services(program)));
    program.set_page(PageId::midi_load, std::make_unique<midiload::SmfLoadPage>(tk, smf_load_services(program)));
    program.set_page(PageId::interface, std::make_unique<iface::InterfacePage>(tk, pb, interface_services(program)));
}

}  // namespace kadenzo
