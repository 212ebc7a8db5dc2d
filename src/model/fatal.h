// The fatal-error exit: for program flaws and allocation failures. Leaves the
// graphics screen, prints the message, lets the emergency handler save the
// work (when asked) and ends the program with exit code 1: it failed.
#pragma once

namespace kadenzo {

struct Context;

[[noreturn]] void fatal(Context& ctx, const char* message, bool save);

}  // namespace kadenzo
