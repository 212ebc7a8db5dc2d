// The playback settings dialogs: clock and timebase, metronome, pattern
// scalings, swing, loudness levels and program sets. Each is modal, keeps
// playback polled while it runs, edits copies and stores them only on "OK"
// (Enter), setting work_changed; "Cancel" (Esc) leaves everything as it was.
// The results are the pattern page's redraw flags (8 tempo control, 16 grid,
// 4 loudness swatches, 2 line column, 32 name).
#pragma once

#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

struct Playback;

// "Select Clock / Timebase": 8 after "OK" (the tempo is clamped into the new
// timebase's limits and the clock retimed), 0 after "Cancel".
int clock_dialog(ui::ProgramToolkit& tk, Playback& pb);
// The pattern and score pages' box of the Link peers ("Link Peers: 2"),
// drawn while the clock follows Link; otherwise its place takes the page's
// background `unused_colour`. Remembers what it showed for
// link_peers_to_show.
void draw_link_peers(ui::ProgramToolkit& tk, Playback& pb, int unused_colour);
// Where that box is, the same on both pages.
inline const gfx::Rect kLinkPeersBox(4, 299, 140, 315);
// "MIDI Metronome Settings": 0.
int metronome_dialog(ui::ProgramToolkit& tk);
// "Edit Pattern Scalings", opened on pattern p: 32 after "OK", 0 after "Cancel".
int scalings_dialog(ui::ProgramToolkit& tk, int p);
// "Swing Settings", opened on pattern p: 0, or 32 when "OK" stored a changed name.
int swing_dialog(ui::ProgramToolkit& tk, int p);
// "Loudness Information": 20 after "OK" (22 while the line column shows auto
// fill), 0 after "Cancel".
int loudness_dialog(ui::ProgramToolkit& tk);
// "Edit Program Sets", opened on pattern p: 32 after "OK", 0 after "Cancel".
int program_sets_dialog(ui::ProgramToolkit& tk, Playback& pb, int p);

}  // namespace kadenzo
