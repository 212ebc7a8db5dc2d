// Start-up defaults of the records, the pattern resets (clear a pattern, with
// or without its settings; reset all before an import) and the default colours.
#pragma once

#include "model/document.h"

namespace kadenzo {

struct Context;

// Every field of pattern p as start-up leaves it, except the division lengths
// (they need the timebase) and the notes (they belong to the store).
void init_pattern(Pattern& pattern, int p);

// Port 1, status 0xC0 OR channel, no program.
void default_program_set(Pattern& pattern);

// Releases the pattern's notes and clears its per-line playing options; with
// settings also its transpose, loudness offset, swing, tempo scale, solo and
// program set. Meter and name are kept.
void reset_pattern(Context& ctx, int p, bool with_settings);

// Every pattern reset with its settings, its name and every line's carried
// byte, auto fill, mute and ports back to the start-up values.
void reset_all_patterns(Context& ctx);

// Screen colours and the loudness and score colour tables for the display in
// settings.display_type (1 = two-colour).
void set_default_colors(Settings& settings);

}  // namespace kadenzo
