// The benchmarks' playback pattern: sixteen lines on keys 36..51 of channel
// 10, port 1, line d with a note at division d of a 4/4 measure in
// sixteenths, so every sixteenth sounds and its key tells its place.
#pragma once

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"

namespace kadenzo::bench {

inline void set_up_sixteenths(Context& ctx) {
    Pattern& p = ctx.patterns[0];
    p.beats_per_measure = 4;
    p.divisions_per_beat = 4;
    recompute_division_ticks(ctx.settings, p);
    for (int d = 0; d < 16; ++d) {
        p.lines[d].channel = 9;
        p.lines[d].key = static_cast<int8_t>(36 + d);
        p.lines[d].port_mask = 1;
        insert_note(ctx, 0, d, d, 1, 0, false);
    }
    ctx.settings.current_page = page_value(PageId::pattern);
    ctx.settings.current_pattern = 0;
}

}  // namespace kadenzo::bench
