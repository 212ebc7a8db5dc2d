// The busy indicator paced by the clock engine's user tick.
#include "app/busy_timer.h"

#include "toolkit/busy.h"

namespace kadenzo {

void connect_busy_timer(ui::ProgramToolkit& tk, ClockEngine& engine, const Context& ctx) {
    tk.busy.timer.start = [&engine, &ctx](std::function<void()> on_tick) {
        // A running playback keeps its timer; the indicator then stands still.
        if (engine.timer.timer_running || engine.thread.running()) return false;
        if (timer_configure(engine.timer, kBiosTickRate)) {
            timer_user_rate(engine.timer, ui::kBusyTickRate);
            if (user_timer_start(engine, std::move(on_tick)) == 1) return true;
        }
        clock_init(engine, ctx);
        return false;
    };
    // The timer goes back to the pace of the tempo for the next playback.
    tk.busy.timer.stop = [&engine, &ctx] {
        user_timer_stop(engine);
        clock_init(engine, ctx);
    };
}

}  // namespace kadenzo
