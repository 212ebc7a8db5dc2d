// Taking the platform's options out of the command line.
#include "platform/options.h"

#include <string_view>

namespace kadenzo::platform {

namespace {

// An option that takes a value: "--name VALUE" or "--name=VALUE". True when
// arg is this option (the value, or an error, is then stored).
bool take_value(std::string_view option, std::string_view what, int argc, const char* const* argv, int& i,
                std::string& value, std::string& error) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    if (arg == option) {
        if (i + 1 < argc && argv[i + 1]) value = argv[++i];
    } else if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
        value = arg.substr(option.size() + 1);
    } else {
        return false;
    }
    if (value.empty()) error = "kadenzo: " + std::string(option) + " needs " + std::string(what);
    return true;
}

}  // namespace

PlatformOptions take_platform_options(int argc, const char* const* argv) {
    PlatformOptions options;
    if (argc > 0 && argv[0]) options.arguments.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (!arg.starts_with("--")) {
            options.arguments.emplace_back(arg);
            continue;
        }
        if (arg == "--headless" || take_value("--script", "a file name", argc, argv, i, options.script, options.error)) {
            options.headless = true;  // a script implies it
            continue;
        }
        if (take_value("--export-midi", "a file name", argc, argv, i, options.export_midi, options.error)) continue;
        take_value("--layout", "a layout name", argc, argv, i, options.layout, options.error);
    }
    if (!options.layout.empty() && options.export_midi.empty())
        options.error = "kadenzo: --layout goes with --export-midi";
    return options;
}

}  // namespace kadenzo::platform
