// What main() calls to get its platform from the command-line options.
#pragma once

#include <memory>
#include <string>

#include "platform/headless_platform.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace kadenzo::platform {

struct PlatformStart {
    std::unique_ptr<Platform> platform;  // null when the program cannot start
    HeadlessPlatform* headless = nullptr;  // the same object, in a headless run
    // When `platform` is null: the one line to print, and the exit code (2
    // for a bad script or option, 1 when no display could be opened).
    std::string message;
    int exit_code = 0;
};

// The window, or with --headless / --script the headless platform running
// the script, for a width x height device. The script is read whole first.
PlatformStart start_platform(const PlatformOptions& options, int width, int height);

}  // namespace kadenzo::platform
