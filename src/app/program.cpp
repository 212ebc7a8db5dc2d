// The program's frame: building, the page loop and the services the pages
// share for going on or ending (the work question, quitting).
#include "app/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "app/plain_pages.h"
#include "model/fatal.h"
#include "model/file_search.h"
#include "model/settings_folder.h"
#include "formats/kit_file.h"
#include "dialogs/pattern/kit_dialogs.h"
#include "engine/interface_setup.h"
#include "shell/messages.h"

namespace kadenzo {

ProgramEnvironment process_environment(int argc, char** argv) {
    ProgramEnvironment env;
    for (int i = 0; i < argc; ++i) env.argv.emplace_back(argv[i] ? argv[i] : "");
    const char* path = std::getenv("PATH");
    env.path_variable = path ? path : "";
    env.data_dir = program_data_dir();
    env.config_home = config_home_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")).string();
    return env;
}

int16_t mouse_type_for(uint16_t flags) {
    if (flags & 0x20) return 32;
    if (flags & 0x10) return 16;
    if (flags & 1) return 1;
    if (flags & 2) return 2;
    return 0;
}

unsigned available_memory() {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
    return bytes > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                        : static_cast<unsigned>(bytes);
}

Program::Program(ProgramEnvironment environment) : env(std::move(environment)) {
    ignore_write_signals();
    // Before any other thread exists, so that every thread inherits the block.
    if (env.watch_signals)
        signals = std::make_unique<SignalWatcher>([this](int signal_number) {
            platform.end_by_signal(signal_number);
            end_guard.after_signal(signal_number);
        });
}

Program::~Program() {
    end_guard.close();  // a watcher still waiting for this program's end returns
    // Pages and playback refer to the toolkit and the context: they go first.
    for (auto& p : pages) p.reset();
    playback.reset();
    tk.reset();
    ctx.reset();
    progress.reset();
    kit.reset();
    signals.reset();
    platform.close();
}

void Program::set_page(PageId id, std::unique_ptr<ui::Page> page_object) {
    const int number = page_value(id);
    if (!valid_page(number)) return;
    pages[number] = std::move(page_object);
    register_redraw(number);
}

void Program::register_redraw(int number) {
    if (!tk) return;
    ui::Page* p = pages[number].get();
    tk->page_redraw[number] = p ? ui::PageRedraw([p](const gfx::Rect* rect, int flags) { p->redraw(rect, flags); })
                                : ui::PageRedraw();
}

ui::Page& Program::page(PageId id) {
    const int number = page_value(id);
    if (!valid_page(number)) {
        char message[48];
        std::snprintf(message, sizeof message, "Program Flaw: page %d", number);
        fatal(*ctx, message, true);
    }
    if (!pages[number]) set_page(id, make_plain_page(*this, id));
    return *pages[number];
}

void Program::run_pages() {
    ctx->settings.work_changed = 0;
    PageId next = ctx->drv.driver_ready == -1 ? PageId::interface : PageId::pattern;
    for (;;) {
        // The pages without a menu bar go back to the page that ran before them.
        const int current = ctx->settings.current_page;
        const PageId previous = valid_page(current) ? page_at(current) : PageId::pattern;
        next = page(next).run(previous);
    }
}

FileDialogServices Program::file_services() {
    FileDialogServices services;
    services.reconfigure_ports = [this](Context& c) {
        if (playback) reconfigure_ports(c, playback->manager);
    };
    services.kit_load = [](Context& c, int target) { return kit_load(c, target, pattern::output_port_count(c)); };
    services.save_audio = [this](Context& c) { return save_audio_file(c); };
    return services;
}

std::filesystem::path Program::driver_directory() const { return startup.settings_dir; }

int Program::ask_save_work(std::string_view label) {
    return ui::ask_save_work(*tk, label, [this] { return file_command(*tk, FILE_SAVE_DOCUMENT, file_services()); });
}

void Program::quit_command() {
    if (ask_save_work("Quit")) quit_program();
}

void Program::answer_quit_request() {
    if (const int s = platform.end_signal(); s != 0) end_in_order("Kadenzo was told to end (signal " + std::to_string(s) + ")");
    platform.clear_quit_request();
    // A request that cannot be withdrawn: the script has ended or the window
    // is gone, and nobody is left to answer a question.
    if (platform.quit_requested()) end_in_order("The input has ended");
    quit_command();
}

void Program::quit_program() {
    end_guard.page_loop_ends();
    end_guard.settle_save();  // the work was saved, or given up when asked
    if (ctx && ctx->rt.playing) ctx->hooks.stop_playback(*ctx);  // no note left sounding
    release_playback();
    close_graphics();
    // A start directory that has gone away changes nothing: the process ends.
    if (!startup.start_dir.empty() && ::chdir(startup.start_dir.c_str()) != 0) std::fflush(stdout);
    exit(0);
}

void Program::end_in_order(const std::string& why) {
    end_guard.page_loop_ends();
    if (ctx && ctx->rt.playing) ctx->hooks.stop_playback(*ctx);
    if (ctx && ctx->settings.work_changed) {
        end_guard.begin_save();
        const bool saved = save_error_file(*ctx);
        end_guard.finish_save();
        std::printf("\n%s: %s\n", why.c_str(),
                    saved ? "your changed work has been saved in error.kdz."
                          : "your changed work could not be saved in error.kdz!");
        std::fflush(stdout);
    }
    quit_program();
}

}  // namespace kadenzo
