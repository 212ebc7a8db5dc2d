// Operations on the score's list of measures: clearing the whole score,
// inserting, clearing and deleting runs of measures.
#pragma once

#include "model/context.h"

namespace kadenzo {

// Back to 32 empty measures, the view at the start, section and range 0..31;
// work_changed set.
void score_clear(Context& ctx);

// n empty measures before measure `at`; the measures from `at` on move n
// places later and measure_count grows by n. The caller keeps
// measure_count + n within the 2000 slots.
void score_insert(Context& ctx, int at, int n);

// n measures from `at` emptied (stopping at the last slot); measure_count
// unchanged.
void score_clear_measures(Context& ctx, int at, int n);

// The measures at .. at + n - 1 removed (n cut to the measures that exist);
// later measures move n places earlier, measure_count shrinks (never below
// 28) and first_measure follows into the shorter score.
void score_delete(Context& ctx, int at, int n);

}  // namespace kadenzo
