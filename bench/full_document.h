// A full document for the benchmarks: 128 notes in each of the 50 patterns
// of 4/4 in sixteenths, the note store's 6400.
#pragma once

#include "model/context.h"
#include "model/note_store.h"

namespace kadenzo::bench {

inline void fill_document(Context& ctx) {
    const int per_pattern = kNotePoolSize / kPatternCount;
    for (int p = 0; p < kPatternCount; ++p)
        for (int i = 0; i < per_pattern; ++i) insert_note(ctx, p, i % 8, i / 8, 1, i % kLoudnessSteps, false);
}

}  // namespace kadenzo::bench
