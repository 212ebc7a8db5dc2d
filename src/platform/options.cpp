// Taking the platform's options out of the command line.
#include "platform/options.h"

#include <string_view>

namespace kadenzo::platform {

PlatformOptions take_platform_options(int argc, const char* const* argv) {
    PlatformOptions options;
    if (argc > 0 && argv[0]) options.arguments.emplace_back(argv[0]);
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (options_end || !arg.starts_with("--")) {
            options.arguments.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;  // what follows is arguments only
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--script") {
            if (i + 1 >= argc) {
                options.error = "kadenzo: --script needs a file name";
                continue;
            }
            options.script = argv[++i];
            options.headless = true;
        } else if (arg.starts_with("--script=")) {
            options.script = arg.substr(9);
            options.headless = true;
            if (options.script.empty()) options.error = "kadenzo: --script needs a file name";
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (options.error.empty()) {
            options.error = "kadenzo: unknown option " + std::string(arg) + " (kadenzo --help lists the options)";
        }
    }
    return options;
}

std::string platform_options_help() {
    return "  --headless       no window: the screen is drawn into memory only\n"
           "  --script FILE    take the mouse and keyboard input from a script\n"
           "  --help           print these options and end\n"
           "  --version        print the version and end\n";
}

}  // namespace kadenzo::platform
