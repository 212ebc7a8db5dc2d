// Kadenzo's entry point: builds the program, runs its start-up and then the
// page loop, which ends only by quitting or by a fatal error; or, with
// --render-wav, renders the document into a WAV file and ends. The pages
// that exist are registered once start-up has built what they use; a page
// number without one shows the plain page.
#include "app/offline_render.h"
#include "app/pages.h"
#include "app/program.h"

int main(int argc, char** argv) {
    kadenzo::ProgramEnvironment env = kadenzo::process_environment(argc, argv);
    // The offline render opens no window and runs no page.
    if (const auto code = kadenzo::render_from_command_line(env)) return *code;
    kadenzo::Program program(std::move(env));
    program.start_up();
    kadenzo::register_pages(program);
    program.run_pages();
}

// Sanitizer builds only: the window system's D-Bus connection, opened by SDL,
// is never given back by the library itself; it is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
