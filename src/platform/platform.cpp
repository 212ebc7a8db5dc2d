// Starting the platform the command line asks for: the window, or the
// headless platform with its script.
#include "platform/platform_start.h"

#include "platform/script.h"
#include "platform/window_platform.h"

namespace kadenzo::platform {

// Exit code 2 for an option error, found before anything opens, or for a script that fails to
// load; 1 when the window cannot be opened. The script is parsed in full before it is handed to
// the headless platform.
PlatformStart start_platform(const PlatformOptions& options, int width, int height) {
    PlatformStart start;
    if (!options.error.empty()) {
        start.message = options.error;
        start.exit_code = 2;
        return start;
    }
    if (!options.headless) {
        WindowOpen window = open_window_platform(width, height);
        start.platform = std::move(window.platform);
        // The window's error text is passed on even when a platform came back.
        start.message = window.error;
        if (!start.platform) start.exit_code = 1;
        return start;
    }
    auto headless = std::make_unique<HeadlessPlatform>(width, height);
    if (!options.script.empty()) {
        const ScriptParse parsed = load_script(options.script);
        if (!parsed.ok()) {
            start.message = parsed.error;
            start.exit_code = 2;
            return start;
        }
        headless->run_script(parsed.script);
    }
    // Taken before the move; it stays valid because start.platform now owns the same object.
    start.headless = headless.get();
    start.platform = std::move(headless);
    return start;
}

}  // namespace kadenzo::platform
