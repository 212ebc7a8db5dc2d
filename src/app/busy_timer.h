// The timer of the busy indicator: the clock engine's user tick, set to
// twice a second while no playback holds the timer.
#pragma once

#include "model/context.h"
#include "engine/clock_engine.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// Gives the toolkit's busy indicator its timer. The engine and the context
// outlive the toolkit's use of it.
void connect_busy_timer(ui::ProgramToolkit& tk, ClockEngine& engine, const Context& ctx);

}  // namespace kadenzo
