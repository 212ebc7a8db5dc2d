// The texts of --help and --version.
#include "app/usage.h"

#include "platform/options.h"

#ifndef KADENZO_VERSION
// Builds that do not define KADENZO_VERSION make --version print "unknown".
#define KADENZO_VERSION "unknown"
#endif

namespace kadenzo {

std::string usage_text() {
    // The adjacent literals on each side of platform_options_help() merge into one literal each,
    // so the two + operators join a literal with a std::string and need no std::string of their
    // own.
    return "Usage: kadenzo [options] [document.kdz]\n"
           "\n"
           "A drum-pattern sequencer. Without a document, defaults.kdz is loaded.\n"
           "\n"
           "Options (a leading / may stand for -; later ones override earlier ones):\n"
           "  -debug           write the report debug.kdz into the settings folder\n"
           "  -1, -2, -M, -M:1, -M:2, -M:D\n"
           "                   mouse type\n"
           "  -A[:1..3] -C[:1..2] -D -E[:1..7] -G -H -L -O -S[:1..5] -T[:1..2]\n"
           "                   graphics device: the screen size and colours\n"
           "                   (-H 720 x 348 two-colour, -E 640 x 350, -C 640 x 200)\n"
           "Given options are kept in kadenzo.ini for the next start.\n"
           "\n"
           "Options of this platform:\n" +
           platform::platform_options_help() +
           "\n"
           "Settings (kadenzo.ini, kadenzo.sed, the .drv driver files) live in the\n"
           "current directory when it holds driver files, else in\n"
           "$XDG_CONFIG_HOME/kadenzo (~/.config/kadenzo).\n";
}

std::string version_text(const std::vector<std::string>& backends) {
    // Wrapping the first literal in std::string makes + append the version text rather than add
    // two character pointers. With backends {"a", "b"} the result is "Kadenzo unknown\nDriver back
    // ends: a b\n"; an empty list leaves nothing after the colon.
    std::string text = std::string("Kadenzo ") + KADENZO_VERSION + "\nDriver back ends:";
    for (const std::string& name : backends) text += " " + name;
    return text + "\n";
}

}  // namespace kadenzo
