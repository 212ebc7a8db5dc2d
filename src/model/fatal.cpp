// The fatal-error exit.
#include "model/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "model/context.h"

namespace kadenzo {

void fatal(Context& ctx, const char* message, bool save) {
    // A failure inside the emergency save must not start another save.
    const bool first = !ctx.in_fatal;
    ctx.in_fatal = true;
    if (first && ctx.hooks.graphics_off) ctx.hooks.graphics_off(ctx);
    std::printf("FATAL Error: %s\n", message);
    std::fflush(stdout);
    if (first && ctx.hooks.emergency_handler) ctx.hooks.emergency_handler(ctx, save);
    if (ctx.hooks.exit_program) ctx.hooks.exit_program(1);
    std::exit(1);  // an exit hook that returned must not let fatal return
}

}  // namespace kadenzo
