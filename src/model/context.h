// The program context: every record of the document and of the run, built once
// with its start-up defaults and passed by reference to whoever needs it. The
// hooks are how the core reaches the layers built on top of it (playback,
// transport, message boxes, pages, emergency save); each defaults to nothing.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "model/document.h"
#include "model/driver_slots.h"
#include "model/drum_kit.h"
#include "model/lcg.h"
#include "model/midi_control.h"
#include "model/note_store.h"
#include "model/play_state.h"
#include "model/realtime_shared.h"
#include "model/startup_options.h"

namespace kadenzo {

struct Context;

inline constexpr int kNotepadLines = 25;
inline constexpr int kNotepadLineSize = 84;  // 83 characters and the NUL
inline constexpr int kSearchDirs = 6;
inline constexpr int kSearchDirSize = 48;    // 47 characters and the NUL
inline constexpr int kViewNameSize = 24;

using NotepadText = std::array<std::array<char, kNotepadLineSize>, kNotepadLines>;

struct SearchPath {
    std::array<std::array<char, kSearchDirSize>, kSearchDirs> dirs{};
    int16_t count = 0;
};

struct Hooks {
    // Runs the playback tick when one is due; called between steps of long walks.
    std::function<void(Context&)> poll_tick = [](Context&) {};
    // Stops a running playback the way the current page does.
    std::function<void(Context&)> stop_playback = [](Context&) {};
    // Shows message box n; true when the screen under it could not be
    // restored and the caller must redraw its page.
    std::function<bool(Context&, int)> show_message = [](Context&, int) { return false; };
    // Redraws the whole of the current page.
    std::function<void(Context&)> redraw_page = [](Context&) {};
    // Leaves the graphics screen before a fatal message is printed.
    std::function<void(Context&)> graphics_off = [](Context&) {};
    // Called by fatal with its save flag; none until start-up installs one.
    std::function<void(Context&, bool)> emergency_handler;
    // Ends the process; must not return.
    std::function<void(int)> exit_program = [](int code) { std::exit(code); };
    // One step of the start-up progress blocks (39 of them while the context is built).
    std::function<void(Context&)> step_progress = [](Context&) {};
    // Tells the user what the drivers reported since the last call (a take
    // saved, or lost and why). The page loop calls it between its steps,
    // where a box may open over the page.
    std::function<void(Context&)> show_driver_notices = [](Context&) {};
    // A page has finished an action (it opened, or took a key or a press):
    // nothing of the document is half changed.
    std::function<void(Context&)> action_done = [](Context&) {};
};

struct Context {
    // Builds every record with its start-up defaults and obtains the
    // variable-size buffers, for a display whose highest colour number is
    // display_type (1 = two-colour).
    explicit Context(Hooks hooks = {}, int16_t display_type = 15);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Hooks hooks;
    Settings settings;
    std::array<Pattern, kPatternCount> patterns{};
    Score score;
    NoteStore store;
    PlayState play;
    PlaySettings play_settings;
    MetronomeSettings metronome;
    DrumKit kit;
    ImportSettings import;
    MidiControl mctrl;
    // All the real-time threads see of the program.
    RealtimeShared rt;
    DriverSlots drv;
    std::vector<std::array<char, kViewNameSize>> vname;  // names of the viewed file
    NotepadText notepad{};
    SearchPath search_path;
    Lcg lcg;
    bool in_fatal = false;  // a fatal error is being handled
};

// Copies the settings the input thread acts on (the clock source, "Receive
// Start/Stop") from the document into the shared structure. The foreground
// calls it at each poll and when a playback is set up; dialogs and the
// document reader only ever write the document. synced: the tempo source the
// clock follows, which takes the place of the document's clock source.
void publish_input_settings(const Context& ctx, RealtimeShared& rt, ClockSync synced = ClockSync::none);

// The clock source the threads see: a followed tempo source, else the
// document's clock (Settings::clock()).
ClockSource clock_source_seen(ClockSource document_source, ClockSync synced);

}  // namespace kadenzo
