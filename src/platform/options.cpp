// Taking the platform's options out of the command line.
#include "platform/options.h"

#include <string_view>

namespace kadenzo::platform {

PlatformOptions take_platform_options(int argc, const char* const* argv) {
    PlatformOptions options;
    if (argc > 0 && argv[0]) options.arguments.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (!arg.starts_with("--")) {
            options.arguments.emplace_back(arg);
            continue;
        }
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
