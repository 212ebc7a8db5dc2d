// The busy indicator: a small box in which two lit cells of a row of ten
// jump about twice a second while a long job (writing or reading a MIDI
// file) keeps the user waiting. The program's user timer paces it; the timer
// only counts its ticks on its own thread and wakes the foreground, and the
// job calls busy_poll between its steps, which draws what is due there.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "gfx/rect.h"

namespace kadenzo::ui {

struct Toolkit;

// How often the lit cells move, Hz.
inline constexpr double kBusyTickRate = 2.0;
inline constexpr int kBusyCells = 10;

// The timer behind the indicator, filled in by the program: start calls
// on_tick kBusyTickRate times a second from another thread until stop; it
// answers false when no timer can be had (the cells then stand still).
struct BusyTimer {
    std::function<bool(std::function<void()> on_tick)> start;
    std::function<void()> stop;
};

struct BusyIndicator {
    BusyTimer timer;
    bool active = false;
    bool timer_running = false;
    std::vector<uint8_t> saved;  // the screen under the box; empty when no copy was taken
    std::array<int, 2> lit{};    // the two cells lit last
    std::atomic<int> ticks_due{0};
};

// The box and cell i (0..9) of the indicator.
gfx::Rect busy_box();
gfx::Rect busy_cell(int i);

// The eight colours of the start-up progress blocks and the lit cells; fill
// patterns on a two-colour display.
const std::array<int, 8>& progress_colors(bool two_colour);

// Draws the box with its text over whatever is on the screen (saving what
// is under it) and starts the timer.
void busy_show(Toolkit& tk, std::string_view text);
// For the job, between its steps: runs the playback tick when one is due,
// and draws the indicator's steps that the timer has asked for since.
void busy_poll(Toolkit& tk);
// One step: each of the two lit cells goes out and a random cell lights up
// in a random colour.
void busy_tick(Toolkit& tk);
// Gives the timer back and takes the box away: 0 when the screen under it
// was put back, 1 when the caller must redraw that area.
int busy_hide(Toolkit& tk);

}  // namespace kadenzo::ui
