// Taking the platform's options out of the command line.
#include "platform/options.h"

#include <string>
#include <string_view>

namespace kadenzo::platform {

namespace {

// "--name VALUE" or "--name=VALUE" into `value`; false when `arg` is not the option.
bool take_valued(std::string_view name, int argc, const char* const* argv, int& i,
                 std::string& value, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg == name) {
        if (i + 1 >= argc) {
            error = "kadenzo: " + std::string(name) + " needs a value";
            return true;
        }
        value = argv[++i];
        return true;
    }
    if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    if (value.empty()) error = "kadenzo: " + std::string(name) + " needs a value";
    return true;
}

// The offline render's options; false when `argv[i]` is none of them.
bool take_render_option(int argc, const char* const* argv, int& i, PlatformOptions& options) {
    std::string& e = options.error;
    if (std::string_view(argv[i]) == "--metronome") return options.metronome = true;
    return take_valued("--render-wav", argc, argv, i, options.render_wav, e) ||
           take_valued("--layout", argc, argv, i, options.layout, e) ||
           take_valued("--pattern", argc, argv, i, options.pattern, e) ||
           take_valued("--bars", argc, argv, i, options.bars, e) ||
           take_valued("--seed", argc, argv, i, options.seed, e);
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
        if (take_render_option(argc, argv, i, options)) continue;
        if (arg == "--headless") {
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
        }
    }
    return options;
}

}  // namespace kadenzo::platform
