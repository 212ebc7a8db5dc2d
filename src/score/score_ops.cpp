// Operations on the score's list of measures: clearing the whole score.
#include "score/score_ops.h"

#include <algorithm>

namespace kadenzo {

void score_clear(Context& ctx) {
    Score& score = ctx.score;
    score.first_row = 0;
    score.first_measure = 0;
    score.measure_count = 32;
    ctx.play_settings.section_start = 0;
    ctx.play_settings.section_end = 31;
    ctx.play.range_start = 0;
    ctx.play.range_end = 31;
    std::fill(score.pat.begin(), score.pat.end(), int16_t{-1});
    ctx.settings.work_changed = 1;
}

}  // namespace kadenzo
