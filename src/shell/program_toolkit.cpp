// The toolkit's host over the program's context.
#include "shell/program_toolkit.h"

#include "model/fatal.h"
#include "model/page_id.h"

namespace kadenzo::ui {

int ContextHost::page_count() const { return kPageCount; }
int ContextHost::current_page() const { return ctx_.settings.current_page; }
int ContextHost::display_type() const { return ctx_.settings.display_type; }
// Each call advances the context's lcg, the same sequence every other user of ctx.lcg draws from.
int ContextHost::random() { return ctx_.lcg.next(); }
void ContextHost::poll_tick() { ctx_.hooks.poll_tick(ctx_); }
bool ContextHost::playing() const { return ctx_.rt.playing != 0; }
void ContextHost::stop_playback() { ctx_.hooks.stop_playback(ctx_); }
// Declared noreturn, so kadenzo::fatal must not come back here.
void ContextHost::fatal(const char* message) { kadenzo::fatal(ctx_, message, true); }
// A reference: the toolkit reads and writes the settings' value in place.
int16_t& ContextHost::critical_error() { return ctx_.settings.critical_error; }
void ContextHost::action_done() { ctx_.hooks.action_done(ctx_); }

}  // namespace kadenzo::ui
