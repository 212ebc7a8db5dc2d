// The offline render (--render-wav FILE): the document named on the command
// line played by the real playback engine on a virtual clock, through the
// built-in synthesizer, into a 48 kHz 16-bit stereo WAV file, faster than
// real time and without a window or a sound card.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/options.h"

namespace kadenzo {

// What is rendered: the score from measure 0 to its first empty measure,
// every pattern once in order, or one pattern repeated for a number of bars.
enum class RenderLayout { score, patterns, pattern };

struct RenderPlan {
    std::string document;
    // The document itself, as its file holds it; when given, `document` is
    // not read (the window renders the document it has open).
    std::vector<uint8_t> document_bytes;
    std::string wav_file;
    RenderLayout layout = RenderLayout::score;
    int pattern = 0;  // 0..49, for RenderLayout::pattern
    int bars = 1;     // 1..2000, for RenderLayout::pattern
    uint32_t seed = 1;  // the generator's seed for auto fill
    bool metronome = false;
    bool progress = false;  // the progress line on standard error
    // Told the measures done of the total as the render goes on.
    std::function<void(int done, int total)> on_progress;
    // Asked between any two blocks of audio: 0 goes on; a signal's number,
    // or kRenderCancelled, stops the render at once.
    std::function<int()> stop_asked;
};

// What stop_asked gives for a render the user cancelled.
inline constexpr int kRenderCancelled = -1;

// The plan the options ask for, or a one-line message saying what is wrong.
// The document is the last of the program's own arguments.
struct RenderPlanResult {
    std::optional<RenderPlan> plan;
    std::string error;
};
RenderPlanResult make_render_plan(const platform::PlatformOptions& options);

// What a render produced.
struct RenderResult {
    bool ok = false;
    std::string error;          // one line, for the user
    int stopped_by = 0;         // the signal that stopped the render, kRenderCancelled, else 0
    int64_t song_frames = 0;    // up to the end of the last measure
    int64_t total_frames = 0;   // with the tail
    int measures = 0;
};

// Where the render finds what the window would: the settings folder (the
// installed driver kadenzo.sed and kadenzo.ibk), the data directory and the
// search path (both searched for the driver after the settings folder).
struct RenderPlaces {
    std::filesystem::path settings_dir;
    std::string data_dir;
    std::string path_variable;
};

// Renders the plan; no file, nor a temporary one, is left under the
// target's name on failure. The render stops as soon as the plan's
// stop_asked says so, and then fails with a line that says why.
RenderResult render_to_wav(const RenderPlan& plan, const RenderPlaces& places);

// For main: nothing when the command line asks for no render, else the
// process's exit code after the render (its message on standard error): 0,
// 1 when it failed, 2 for options that are wrong, 128 + the signal's number
// when SIGINT, SIGTERM or SIGHUP ended it.
std::optional<int> render_from_command_line(const ProgramEnvironment& env);

}  // namespace kadenzo
