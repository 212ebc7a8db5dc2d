// The command-line options of the platform itself: `--headless`, `--script
// FILE`, and `--export-midi FILE` with `--layout NAME`. They, and every other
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
    std::string layout;                  // the layout of that file ("" = the dialog's default)
    std::vector<std::string> arguments;  // what is left, the program name first
    std::string error;                   // a malformed platform option, for the user
};

// Splits argv. An option with a value takes it as the next argument or
// after "=" ("--script FILE", "--script=FILE"); other options beginning with
// "--" are dropped and ignored.
PlatformOptions take_platform_options(int argc, const char* const* argv);

}  // namespace kadenzo::platform
