// Start-up, steps 1 to 23, in their order: the command line and kadenzo.ini,
// the screen, the search path, the title box with its 42 progress steps, the
// context with every record and buffer, the document, the interface driver,
// the clock, the debug report, kadenzo.ini again and the pointer.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/busy_timer.h"
#include "app/driver_notices.h"
#include "app/program.h"
#include "app/usage.h"
#include "drivers/builtin/builtin_backends.h"
#include "model/division_ticks.h"
#include "model/file_search.h"
#include "base/outside_text.h"
#include "model/settings_folder.h"
#include "formats/document_file.h"
#include "platform/platform_start.h"
#include "engine/clock_engine.h"
#include "engine/interface_setup.h"
#include "toolkit/draw.h"
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "shell/messages.h"

namespace kadenzo {

namespace {

constexpr const char* kDefaultDocument = "defaults.kdz";
constexpr const char* kDebugReportFile = "debug.kdz";
// The width of a line in the message box, in logical pixels.
constexpr int kBoxTextWidth = 360;

// Copies a name into a name buffer when it fits; false (buffer holding as
// much as fits, for showing) when it does not.
bool set_name(FileName& buffer, std::string_view name) {
    buffer.fill('\0');
    const std::size_t n = std::min(name.size(), buffer.size() - 1);
    std::copy_n(name.begin(), n, buffer.begin());
    return n == name.size();
}

// Until the interface page shows it, the reason the installed driver did not
// open goes to standard error, as one line.
void report_driver_failure(std::string reason) {
    if (reason.empty()) return;
    for (char& c : reason)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "kadenzo: can't open the interface driver: %s\n", printable(reason).c_str());
    std::fflush(stderr);
}

// The document named on the command line into the name buffer. A path too
// long for it (a file manager names the whole path) is opened from its own
// folder, which becomes the current directory, as if the file dialogs had
// gone there: the document keeps its plain name. False when even that does
// not fit or the folder cannot be entered.
bool name_start_document(FileName& buffer, const std::string& path) {
    if (set_name(buffer, path)) return true;
    const std::filesystem::path p(path);
    const std::string plain = p.filename().string();
    if (!p.has_parent_path() || plain.size() >= buffer.size()) return false;
    std::error_code ec;
    std::filesystem::current_path(p.parent_path(), ec);
    return !ec && set_name(buffer, plain);
}

}  // namespace

void Program::start_up() {
    take_command_line();    // 1
    if (!startup.platform_options.export_midi.empty()) export_midi_file();  // ends the run, no window
    choose_settings_dir();  // where kadenzo.ini and the drivers live
    take_settings_file();   // 2
    take_options();         // 3, 4, 5.2
    choose_devices();       // 5.3, 5.4
    start_device();         // 5.1, 5.5, 5.6
    take_search_path();     // 5.7, 5.8, 5.9
    show_title();           // 7 (the emergency save of step 6 is armed with the context)
    build_context();        // 6, 8 to 16
    build_toolkit();        // 16
    show_settings_folder_trouble();
    load_start_document();  // 17
    progress_step(ctx->lcg);  // 18
    recompute_all_division_ticks(*ctx);
    start_interface();      // 19
    progress_step(ctx->lcg);  // 20
    clock_init(playback->engine, *ctx);
    start_clock_sync();
    write_debug_report();   // 21
    store_settings_file();  // 22
    finish_start_up();      // 23
}

// Step 1, and the platform's own options out of the way first: they never
// count as arguments (no document, no kadenzo.ini).
void Program::take_command_line() {
    std::vector<const char*> argv;
    for (const std::string& a : env.argv) argv.push_back(a.c_str());
    startup.platform_options = platform::take_platform_options(static_cast<int>(argv.size()), argv.data());
    const auto& left = startup.platform_options.arguments;
    startup.arguments.assign(left.begin() + (left.empty() ? 0 : 1), left.end());
    startup.codes = DeviceCodes{};
    startup.debug = false;
    answer_terminal_options();
}

// --help, --version and a bad "--" option end the run before anything is
// opened or created.
void Program::answer_terminal_options() {
    const platform::PlatformOptions& o = startup.platform_options;
    if (!o.error.empty()) {
        std::fprintf(stderr, "%s\n", printable(o.error).c_str());
        exit(2);
    }
    if (o.help || o.version) {
        std::fputs((o.help ? usage_text() : version_text(drivers::builtin_backends().names())).c_str(), stdout);
        exit(0);
    }
}

// The start directory, and the settings folder in its place for the
// program's own files; a per-user folder that cannot be used is reported in
// one line and the start directory serves.
void Program::choose_settings_dir() {
    std::error_code ec;
    startup.start_dir = std::filesystem::current_path(ec).string();
    SettingsFolder folder = choose_settings_folder(startup.start_dir, env.config_home, env.data_dir);
    if (!folder.message.empty()) std::fprintf(stderr, "%s\n", folder.message.c_str());
    startup.settings_dir = folder.dir;
    startup.settings_folder = std::move(folder);
}

// Step 2: the settings folder only; a file without the magic is ignored.
void Program::take_settings_file() {
    const std::string path = (startup.settings_dir / kSettingsFile).string();
    if (const auto codes = kadenzo::read_settings_file(path)) startup.codes = *codes;
    startup.clock_sync = kadenzo::read_clock_sync(path);
    startup.share_measures = kadenzo::read_share_measures(path);
    startup.timebase_master = kadenzo::read_timebase_master(path);
}

// Steps 3, 4 and 5.2. An argument beginning with "/" is an option only when
// its normalised form is one: otherwise it is a path, which on this system
// begins with "/" too, and names the document as typed.
void Program::take_options() {
    startup.debug = has_debug_switch(startup.arguments);
    startup.is_option.clear();
    for (const std::string& arg : startup.arguments) {
        const std::string normalised = normalise_argument(arg);
        DeviceCodes scratch;
        const bool option = (!arg.empty() && arg[0] == '-') ||
                            (!arg.empty() && arg[0] == '/' && apply_option(normalised, scratch));
        if (option) apply_option(normalised, startup.codes);  // no option: ignored here
        startup.is_option.push_back(option);
        startup.any_option = startup.any_option || option;
    }
}

// Steps 5.3 and 5.4: detection only where no code was given.
void Program::choose_devices() {
    DeviceCodes& codes = startup.codes;
    if (codes.graphics_device == 0) {
        const auto detected = detect_graphics_device(gfx::DEVICE_CODE_DETECTED);
        if (!detected) fatal_at_start("Can't Determine Graphics Card Type!\n");
        codes.graphics_device = *detected;
    }
    // The pointer of the window system is always there, so "Can't Find
    // Mouse!" cannot happen.
    if (codes.mouse_type == 0) codes.mouse_type = mouse_type_for(kMouseQueryFlags);
    startup.mode = gfx::mode_for_device_code(static_cast<uint16_t>(codes.graphics_device));
}

// Steps 5.1, 5.5 and 5.6: the window (or the headless platform) for the
// device; without a display, the one line that names the reason, and a
// failed run's exit code.
void Program::start_device() {
    platform::PlatformStart start =
        platform::start_platform(startup.platform_options, startup.mode.width, startup.mode.height);
    if (!start.platform) {
        std::printf("%s\n", printable(start.message).c_str());
        exit(start.exit_code);
    }
    platform.open(std::move(start.platform));
    kit = std::make_unique<gfx::Kit>(startup.mode);
    kit->set_pen(-1);
    kit->set_back(0);
    kit->erase_rect(gfx::full_screen());
    platform.present(kit->framebuffer(), kit->pointer());
}

// Steps 5.7 to 5.9. A directory that cannot be read makes the failing call
// report an error by itself: there is no prompt to intercept.
void Program::take_search_path() {
    set_search_path(startup.search_path, env.path_variable);
}

std::string Program::font_name(const char* stem) const {
    return std::string(stem) + gfx::font_letter(startup.mode) + ".fnt";
}

void Program::load_font_or_end(const std::string& name, gfx::Font& font) {
    if (ui::find_font(startup.search_path, name, env.data_dir, font)) return;
    close_graphics();
    std::printf("\nKadenzo can't find its font file: %s\n", name.c_str());
    std::printf("Please see the Installation Guide for details.\n\n");
    exit(1);
}

// Step 7: the title box; the progress blocks start with the first step. A
// missing font ends a run that failed (exit code 1).
void Program::show_title() {
    load_font_or_end(font_name("kdz001"), title_font);
    load_font_or_end(font_name("qav001"), ui_font);
    draw_title_box(*kit, title_font, ui_font);
    platform.present(kit->framebuffer(), kit->pointer());
}

void Program::progress_step(Lcg& random) {
    if (!progress) {
        progress = std::make_unique<ProgressBlocks>(*kit, random);
        startup.progress_seed = time_of_day_seed();
    }
    progress->step(startup.progress_seed);
    platform.present(kit->framebuffer(), kit->pointer());
}

// Steps 6 and 8 to 16: the context builds every record and buffer with 39
// progress steps; from here on a fatal error reaches the emergency save.
void Program::build_context() {
    Hooks hooks;
    hooks.exit_program = [this](int code) { exit(code); };
    hooks.graphics_off = [this](Context&) { close_graphics(); };
    hooks.emergency_handler = [this](Context& c, bool save) { emergency_save(c, save); };
    hooks.step_progress = [this](Context& c) { progress_step(c.lcg); };
    hooks.action_done = [this](Context& c) { publish_work(c); };
    ctx = std::make_unique<Context>(std::move(hooks), static_cast<int16_t>(kit->max_colour()));
    ctx->search_path = startup.search_path;
    ctx->settings.debug = startup.debug ? 1 : 0;
    ctx->settings.mouse_type = startup.codes.mouse_type;
    ctx->settings.graphics_device = startup.codes.graphics_device;
}

// The toolkit with its fonts and the screen colours of step 16, and the
// context's ways to reach it.
void Program::build_toolkit() {
    tk = std::make_unique<ui::ProgramToolkit>(*ctx, *kit, platform);
    tk->kit_folder = startup.settings_dir;
    tk->title_font = &title_font;
    tk->ui_font = &ui_font;
    apply_colours();
    ctx->hooks.show_message = [this](Context&, int n) { return ui::show_message(*tk, n) != 0; };
    ctx->hooks.redraw_page = [this](Context& c) {
        const int p = c.settings.current_page;
        if (p < 0 || p >= kPageCount || !tk->page_redraw[p]) return;
        const gfx::Rect screen = gfx::full_screen();
        tk->page_redraw[p](&screen, -1);
    };
    for (int n = 0; n < kPageCount; ++n) register_redraw(n);
}

// Someone started from a desktop launcher never sees standard error: a
// settings folder that could not be written or completed is named on the
// screen too, in the box of the program's messages.
void Program::show_settings_folder_trouble() {
    const SettingsFolder& folder = startup.settings_folder;
    if (folder.trouble.empty()) return;
    std::string first = "Sorry..." + folder.trouble;
    first[8] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[8])));
    std::vector<std::string> lines{first};
    for (const std::string* text : {&folder.folder, &folder.reason})
        for (std::string& line : ui::wrap_text(*tk, *text, kBoxTextWidth, 1)) lines.push_back(std::move(line));
    ui::show_lines(*tk, lines);
}

void Program::apply_colours() {
    tk->color_foreground = ctx->settings.color_foreground;
    tk->color_background = ctx->settings.color_background;
    ui::use_normal_colours(*tk);
}

// Step 17: the document named last on the command line (message 2 when it
// cannot be loaded), else "defaults.kdz", else the built-in defaults. A path
// too long for the name buffer is opened from its folder; a plain name too
// long for it is not loaded: cut, it could name another file.
// Started where no "defaults.kdz" lies (a desktop launcher starts in the home
// directory), the settings folder's copy stands in for it.
void Program::load_start_document() {
    Settings& s = ctx->settings;
    const auto& args = startup.arguments;
    if (!args.empty() && !startup.is_option.back()) {
        const bool fits = name_start_document(s.file_name, args.back());
        if (!fits || k_load_file(*ctx) != 0) {
            ui::show_message(*tk, 2);
            s.file_name.fill('\0');
            std::error_code ec;
            std::filesystem::current_path(startup.start_dir, ec);  // back where it was started
        }
    }
    if (s.file_name[0] == '\0') {
        set_name(s.file_name, kDefaultDocument);
        if (k_load_file(*ctx) != 0 && !load_settings_defaults()) s.file_name.fill('\0');
    }
    apply_colours();  // a document brings its own colours
}

bool Program::load_settings_defaults() {
    std::error_code ec;
    if (std::filesystem::exists(kDefaultDocument, ec)) return false;
    return load_document(*ctx, (startup.settings_dir / kDefaultDocument).string()).ok;
}

// Step 19: the playback objects, then the installed interface driver.
void Program::start_interface() {
    progress_step(ctx->lcg);
    PlaybackOptions options;
    options.manager.directory = startup.settings_dir;
    options.manager.data_directory = env.data_dir;
    options.manager.recordings = ".";  // the takes go beside the user's work
    options.manager.factory = drivers::builtin_backends();
    playback = std::make_unique<Playback>(*ctx, std::move(options));
    playback->wake = [this] { platform.wake(); };
    install_playback(*playback);
    ctx->hooks.show_driver_notices = [this](Context&) { show_driver_notices(*tk, playback->manager); };
    connect_busy_timer(*tk, playback->engine, *ctx);
    take_timing_priority();
    ctx->drv.driver_ready = 0;
    load_interface(*ctx, playback->manager, driver_directory());
    if (ctx->drv.driver_ready == 0) {
        ctx->drv.driver_ready = -1;
        report_driver_failure(playback->manager.open_failure);
    }
}

// What the timing threads (clock, drivers) will get, said on one line when
// it is less than real-time scheduling or when asked to; the window's
// memory is locked where that is allowed.
void Program::take_timing_priority() {
    timing_priority = drivers::probe_thread_priority();
    memory_locked = !startup.platform_options.headless && drivers::lock_memory();
    const bool realtime = timing_priority.kind == drivers::PriorityKind::realtime ||
                          timing_priority.kind == drivers::PriorityKind::rtkit;
    if (realtime && !startup.platform_options.verbose) return;
    std::fprintf(stderr, "kadenzo: %s\n", timing_priority_text().c_str());
    if (!realtime)
        std::fprintf(stderr, "kadenzo: no real-time scheduling (RLIMIT_RTPRIO is 0 and rtkit refused): "
                             "playback may stumble on a busy machine (see README, Timing priority)\n");
}

std::string Program::timing_priority_text() const {
    return "timing threads at " + drivers::describe(timing_priority) +
           (memory_locked ? ", memory locked" : ", memory not locked");
}

// Step 21; a report that cannot be created is skipped.
void Program::write_debug_report() {
    if (!startup.debug) return;
    DebugReport r;
    r.codes = startup.codes;
    r.screen_width = startup.mode.width;
    r.screen_height = startup.mode.height;
    r.driver_ready = ctx->drv.driver_ready;
    r.clock_ports = ctx->mctrl.clock_ports;
    r.input_ports = static_cast<int8_t>(ctx->mctrl.input_ports);
    r.file_name = buffer_name(ctx->settings.file_name);
    r.memory_available = available_memory();
    r.timing_priority = timing_priority_text();
    std::ofstream out(startup.settings_dir / kDebugReportFile, std::ios::trunc);
    if (out) out << format_debug_report(r);
}

// Step 22: only when an option was given; no arguments leave the file alone.
void Program::store_settings_file() {
    if (startup.any_option) keep_settings();
}

void Program::keep_settings() const {
    kadenzo::write_settings_file((startup.settings_dir / kSettingsFile).string(), startup.codes, startup.clock_sync,
                                 startup.share_measures, startup.timebase_master);
}

// Step 23: the pointer in the middle of the screen (unless a message has
// shown it already). One pass of the wait follows, so that the finished
// title is on the screen and what arrived during start-up is taken in
// before the first page draws.
void Program::finish_start_up() {
    if (!kit->pointer().visible()) ui::toolkit_start(*tk);
    platform.present(kit->framebuffer(), kit->pointer());
    platform.wait(0);
}

void Program::fatal_at_start(const char* message) {
    close_graphics();
    std::printf("FATAL Error: %s\n", message);
    exit(1);
}

}  // namespace kadenzo
