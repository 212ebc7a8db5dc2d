// The start-up screen: the title box with the version and the legal notice,
// and the progress blocks that fill a column at each start-up step.
#pragma once

#include <array>

#include "model/lcg.h"
#include "gfx/font.h"
#include "gfx/kit.h"

namespace kadenzo {

inline constexpr int kProgressSteps = 42;

// Clears the screen to the start-up colours and draws the title box.
void draw_title_box(gfx::Kit& kit, const gfx::Font& title_font, const gfx::Font& ui_font);

// The progress blocks. The first step seeds the generator with the time of
// day and chooses the block colours (fill patterns on a two-colour display);
// step k draws three blocks in column k.
class ProgressBlocks {
public:
    ProgressBlocks(gfx::Kit& kit, Lcg& random) : kit_(kit), random_(random) {}

    // seed: the time of day; only its value modulo 0x4000 is used.
    void step(unsigned seed);
    int steps_taken() const { return step_; }
    const std::array<int, 8>& colours() const { return colours_; }

private:
    gfx::Kit& kit_;
    Lcg& random_;
    std::array<int, 8> colours_{};
    int step_ = 0;
};

// Seconds since midnight, local time: the seed the first step is given.
unsigned time_of_day_seed();

}  // namespace kadenzo
