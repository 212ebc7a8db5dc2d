// The program: everything that lives for the whole run, in the order it is
// built (platform, graphics kit, context, toolkit, playback, pages), the
// start-up that builds it, the page loop, and the ways the run ends: the
// orderly quit (exit code 0), the emergency save after a fatal error and the
// failed start-ups (exit code 1), and the end on a termination signal: in
// order when the page loop answers, else by the signal watcher (end_guard.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/end_guard.h"
#include "app/program_platform.h"
#include "app/signal_watcher.h"
#include "app/title_screen.h"
#include "model/context.h"
#include "model/settings_folder.h"
#include "model/startup_options.h"
#include "drivers/core/thread_priority.h"
#include "dialogs/files/file_dialog.h"
#include "formats/undo_history.h"
#include "gfx/device_mode.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/options.h"
#include "engine/playback.h"
#include "shell/page.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// What the program takes from its process; tests give their own.
struct ProgramEnvironment {
    std::vector<std::string> argv;  // the command line, the program's name first
    std::string path_variable;      // the value of PATH
    std::string data_dir;           // the program's own data directory ("" = none)
    // The base of the per-user settings folder (XDG_CONFIG_HOME or
    // ~/.config); "" = none, the start directory holds the settings.
    std::string config_home;
    // Ends the process with the code; must not return (tests throw).
    std::function<void(int)> exit_program;
    // Take SIGINT, SIGTERM and SIGHUP on a watcher thread.
    bool watch_signals = true;
};

// The environment of this process: its arguments, PATH, the data directory.
ProgramEnvironment process_environment(int argc, char** argv);

// What start-up settles before the context exists, and keeps for the end.
struct StartupState {
    platform::PlatformOptions platform_options;
    std::vector<std::string> arguments;  // the program's own, as typed
    std::vector<bool> is_option;         // per argument: an option ("-..." or a known "/..." one)
    bool any_option = false;             // then kadenzo.ini is written at the end of start-up
    bool debug = false;
    DeviceCodes codes;
    ClockSync clock_sync = ClockSync::none;  // kept in kadenzo.ini
    bool share_measures = true;              // the MIDI-file import's choice, kept in kadenzo.ini
    bool timebase_master = true;             // may be the JACK transport's timebase master, kept there too
    gfx::DeviceMode mode{};
    SearchPath search_path;
    std::string start_dir;               // restored when the program ends
    // Where kadenzo.ini, debug.kdz, kadenzo.sed and the driver files live.
    std::filesystem::path settings_dir;
    // Why the settings folder is not what it should be, for the box shown
    // once the screen is up; empty when nothing went wrong.
    SettingsFolder settings_folder;
    unsigned progress_seed = 0;
};

// The "mouse query": the window system always has a pointer, and it answers
// the way a present mouse driver did (flag 0x20).
inline constexpr uint16_t kMouseQueryFlags = 0x20;
// The mouse type for the query's flags: 32, 16, 1 or 2; 0 when none applies.
int16_t mouse_type_for(uint16_t flags);

// Free memory in bytes, as far as an unsigned 32-bit word can tell.
unsigned available_memory();

class Program {
public:
    explicit Program(ProgramEnvironment env);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up steps 1 to 23. Ends the program (through the exit hook) when
    // the screen or a font cannot be had.
    void start_up();
    // Runs page after page, first page 5 when no driver could be opened,
    // else page 0. Never returns: the program ends by quitting or fatal.
    [[noreturn]] void run_pages();
    // The page object of a page; a page without one runs a plain page with
    // that page's menu bar.
    void set_page(PageId id, std::unique_ptr<ui::Page> page);

    // --- Services for the pages ---
    // "Your Work Has Changed!" with label as the third button; "Save Work"
    // opens the document save dialog. 1 = go on.
    int ask_save_work(std::string_view label);
    // Alt-Q and "Quit Kadenzo": ask, then quit when the answer allows.
    void quit_command();
    // For a page loop that saw platform.quit_requested(): a closed window is
    // asked about like Alt-Q; a termination signal or an input that has
    // ended (nobody left to answer) ends the program in order.
    void answer_quit_request();
    // Stops the clock, releases the driver, closes the window, goes back to
    // the start directory and ends with exit code 0 (a normal quit).
    [[noreturn]] void quit_program();
    // The end without a dialog: playback stopped, changed work saved in
    // error.kdz, then as quit_program. `why` opens the line that says so.
    [[noreturn]] void end_in_order(const std::string& why);
    // What the file dialogs need from the layers above the files.
    FileDialogServices file_services();
    // Renders the open document into the audio file name (save_audio.cpp).
    AudioSaveResult save_audio_file(Context& c);
    // The start-up directory: where the interface driver files, kadenzo.sed
    // and kadenzo.ibk are looked for first and where the interface page works.
    std::filesystem::path driver_directory() const;
    // Writes kadenzo.ini with the codes and choices start-up keeps.
    void keep_settings() const;

    const ProgramEnvironment env;
    StartupState startup;
    // In building order; destroyed in the reverse order.
    ProgramPlatform platform;
    // Before the watcher that waits in it.
    EndGuard end_guard;
    std::unique_ptr<SignalWatcher> signals;
    gfx::Font title_font;
    gfx::Font ui_font;
    std::unique_ptr<gfx::Kit> kit;
    std::unique_ptr<ProgressBlocks> progress;
    std::unique_ptr<Context> ctx;
    std::unique_ptr<ui::ProgramToolkit> tk;
    std::unique_ptr<Playback> playback;
    std::array<std::unique_ptr<ui::Page>, kPageCount> pages;
    // Undo and redo of the document, shared by the editing pages.
    UndoHistory undo;
    // What the timing threads get (taken at start-up for the report).
    drivers::PriorityGrant timing_priority;
    bool memory_locked = false;

private:
    // Start-up steps (startup.cpp).
    void take_command_line();
    void answer_terminal_options();
    void choose_settings_dir();
    void take_settings_file();
    void take_options();
    void choose_devices();
    void start_device();
    void take_search_path();
    void show_title();
    void build_context();
    void build_toolkit();
    void show_settings_folder_trouble();
    void load_start_document();
    // The settings folder's "defaults.kdz" when the current directory has none.
    bool load_settings_defaults();
    void start_interface();
    void write_debug_report();
    void take_timing_priority();
    std::string timing_priority_text() const;
    // The tempo source of kadenzo.ini or of --sync (clock_sync_setup.cpp).
    void start_clock_sync();
    void store_settings_file();
    void finish_start_up();
    void progress_step(Lcg& random);
    [[noreturn]] void fatal_at_start(const char* message);
    // --export-midi: writes the MIDI file from the document and ends (export_midi.cpp).
    [[noreturn]] void export_midi_file();
    std::string font_name(const char* stem) const;
    void load_font_or_end(const std::string& name, gfx::Font& font);

    // The ends (program_end.cpp).
    void emergency_save(Context& c, bool save);
    // The work as it stands after an action, for an end the page loop
    // cannot answer.
    void publish_work(const Context& c);
    void release_playback();
    void close_graphics();
    bool save_error_file(Context& c);
    [[noreturn]] void exit(int code);

    ui::Page& page(PageId id);
    void register_redraw(int number);
    void apply_colours();
};

}  // namespace kadenzo
