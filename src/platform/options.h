// The command-line options of the platform itself: `--headless` and
// `--script FILE`. They, and every other option beginning with two dashes,
// are taken out before the program reads its own options, so they never
// count as its arguments.
#pragma once

#include <string>
#include <vector>

namespace kadenzo::platform {

struct PlatformOptions {
    bool headless = false;
    std::string script;                  // the script file; a script implies headless
    std::vector<std::string> arguments;  // what is left, the program name first
    std::string error;                   // a malformed platform option, for the user
    // The offline render: --render-wav FILE, --layout NAME, --pattern N,
    // --bars M, --seed N, --metronome. No window opens for it.
    std::string render_wav;
    std::string layout;                  // "score" or "patterns"; empty = not given
    std::string pattern, bars, seed;     // as typed; the render checks them
    bool metronome = false;
};

// Splits argv. "--script FILE" and "--script=FILE" both name the script; other
// options beginning with "--" are dropped and ignored.
PlatformOptions take_platform_options(int argc, const char* const* argv);

}  // namespace kadenzo::platform
