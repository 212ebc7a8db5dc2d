// Pattern meters: the rules a meter obeys, the change of a pattern's meter
// with its notes rescaled or kept and clipped, and the two rows of 32 value
// buttons ("Beats per Measure", "Divisions per Beat") both meter dialogs show.
#pragma once

#include "model/context.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// Beats 1..32, divisions 1..32, beats x divisions <= 64; with the PPQN rule
// (the timebase is 24 PPQN) also at most 24 divisions per beat.
bool meter_allowed(int beats, int divisions, bool ppqn_rule);

// Gives pattern p the meter beats x divisions. Its notes' starts and lengths
// are scaled by new / old measure length when rescale_starts and
// rescale_durations say so, kept ordered by start and line, then the
// division lengths are recomputed and the pattern normalized. Nothing when
// the meter is unchanged.
void change_meter(Context& ctx, int p, int beats, int divisions);

// The two rows of value buttons: four rows of eight each, value v at
// x0 + 24 ((v - 1) mod 8), y = row_y - 13 ((v - 1) div 8), 24 x 13 pixels.
// Beats take buttons first .. first + 31, divisions the next 32.
inline constexpr int kMeterButtons = 2 * kMaxBeats;
void layout_meter_rows(ui::ProgramToolkit& tk, int first, int x0, int beats_y, int divisions_y);
// Draws both rows: the chosen values highlighted, the values that would
// break a rule with the other chosen value greyed.
void draw_meter_rows(ui::ProgramToolkit& tk, int first, int beats, int divisions, bool ppqn_rule);
// A click on button hit of the rows: the new value if it is allowed with the
// other one (beats or divisions changed, rows redrawn); false when the click
// was elsewhere or on a greyed value.
bool click_meter_rows(ui::ProgramToolkit& tk, int first, int hit, int& beats, int& divisions, bool ppqn_rule);

}  // namespace kadenzo::pattern
