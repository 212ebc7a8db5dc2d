// The toolkit as the program's dialogs and pages hold it: the toolkit itself,
// whose host answers from the program's context, and that context beside it.
// Everything above the toolkit takes a ProgramToolkit and reaches the
// context as tk.ctx; the toolkit's own functions take it as a plain Toolkit.
#pragma once

#include <cstdint>

#include "model/context.h"
#include "gfx/kit.h"
#include "platform/platform.h"
#include "toolkit/host.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// The toolkit's host over the context: the current page and the display
// from the settings, the context's random sequence, its playback hooks and
// fatal with the emergency save.
class ContextHost final : public Host {
public:
    explicit ContextHost(Context& ctx) : ctx_(ctx) {}

    int page_count() const override;
    int current_page() const override;
    int display_type() const override;
    int random() override;
    void poll_tick() override;
    bool playing() const override;
    void stop_playback() override;
    [[noreturn]] void fatal(const char* message) override;
    int16_t& critical_error() override;
    void action_done() override;

private:
    Context& ctx_;
};

// Holds the host so that it is built before the toolkit that refers to it.
struct ContextHostHolder {
    explicit ContextHostHolder(Context& ctx) : context_host(ctx) {}
    ContextHost context_host;
};

struct ProgramToolkit : private ContextHostHolder, public Toolkit {
    ProgramToolkit(Context& ctx, gfx::Kit& kit, platform::Platform& platform)
        : ContextHostHolder(ctx), Toolkit(context_host, kit, platform), ctx(ctx) {}

    Context& ctx;
};

}  // namespace kadenzo::ui
