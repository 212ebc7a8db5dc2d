// The command-line options of the platform itself: `--headless`, `--script
// FILE`, `--sync SOURCE`, `--export-midi FILE` and `--render-wav FILE` with their `--layout
// NAME` and the render's own, `--help` and `--version`. They, and every other
// option beginning with two dashes, are taken out before the program reads
// its own options, so they never count as its arguments.
#pragma once

#include <string>
#include <vector>

namespace kadenzo::platform {

struct PlatformOptions {
    bool headless = false;
    std::string script;                  // the script file; a script implies headless
    std::string export_midi;             // write this MIDI file and end, without a window
    std::string layout;                  // the layout of that file or render ("" = the default)
    std::vector<std::string> arguments;  // what is left, the program name first
    std::string error;                   // a malformed or unknown option, for the user
    bool help = false;                   // --help: print the options and end
    bool version = false;                // --version: print the version and the driver back ends, and end
    bool verbose = false;                // --verbose: the start-up line on timing priority
    // The offline render: --render-wav FILE, --layout NAME, --pattern N,
    // --bars M, --seed N, --metronome. No window opens for it.
    std::string render_wav;
    std::string pattern, bars, seed;     // as typed; the render checks them
    bool metronome = false;
    // --sync link|internal|jack: the clock's tempo source for this run only
    // ("" = the one kept in kadenzo.ini).
    std::string sync;
};

// The platform's options for --help, one "  option  meaning" line each.
std::string platform_options_help();

// Splits argv. An option with a value takes it as the next argument or
// after "=" ("--script FILE", "--script=FILE"); a value beginning with "--"
// counts as missing (it is the next option); any other option beginning
// with "--" is an error (the first one is named). "--" alone ends the
// options: what follows is arguments, as typed.
PlatformOptions take_platform_options(int argc, const char* const* argv);

}  // namespace kadenzo::platform
