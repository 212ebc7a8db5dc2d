// Clock lengths of a pattern's divisions, derived from the timebase, the
// pattern's meter, tempo scale and swing. Recomputed, never edited.
#pragma once

#include "model/document.h"

namespace kadenzo {

struct Context;

// Fills the first divisions_per_beat entries of the pattern's division_ticks
// for a timebase of ppqn and a swing of swing_percent (50 = straight).
void compute_division_ticks(Pattern& pattern, int ppqn, int swing_percent);

// The same with the PPQN of the current timebase and the pattern's swing.
void recompute_division_ticks(const Settings& settings, Pattern& pattern);
void recompute_all_division_ticks(Context& ctx);

}  // namespace kadenzo
