// Operations on the score's list of measures. Inserting and deleting rebuild
// score.pat from a copy in score.tmp_pat, so every slot past the last
// measure ends up empty whatever was there.
#include "model/score_ops.h"

#include <algorithm>

namespace kadenzo {

namespace {

constexpr int16_t kEmpty = -1;

// Copies old measures from..to - 1 of the copy into score.pat from `out` on;
// returns the slot after the last written.
int copy_back(Score& score, int from, int to, int out) {
    for (int m = from; m < to && out < kMeasureSlots; ++m) score.pat[out++] = score.tmp_pat[m];
    return out;
}

void empty_from(Score& score, int out) {
    std::fill(score.pat.begin() + std::clamp(out, 0, kMeasureSlots), score.pat.end(), kEmpty);
}

}  // namespace

void score_clear(Context& ctx) {
    Score& score = ctx.score;
    score.first_row = 0;
    score.first_measure = 0;
    score.measure_count = 32;
    ctx.play_settings.section_start = 0;
    ctx.play_settings.section_end = 31;
    ctx.play.range_start = 0;
    ctx.play.range_end = 31;
    std::fill(score.pat.begin(), score.pat.end(), kEmpty);
    ctx.settings.work_changed = 1;
}

void score_insert(Context& ctx, int at, int n) {
    Score& score = ctx.score;
    const int count = score.measure_count;
    n = std::clamp(n, 0, kMeasureSlots - count);
    at = std::clamp(at, 0, count);
    if (n == 0) return;
    std::copy(score.pat.begin(), score.pat.end(), score.tmp_pat.begin());
    int out = copy_back(score, 0, at, 0);
    for (int i = 0; i < n; ++i) score.pat[out++] = kEmpty;
    out = copy_back(score, at, count, out);
    empty_from(score, out);
    score.measure_count = static_cast<int16_t>(count + n);
    ctx.settings.work_changed = 1;
}

void score_clear_measures(Context& ctx, int at, int n) {
    Score& score = ctx.score;
    if (at < 0 || at >= kMeasureSlots || n <= 0) return;
    const int end = std::min(kMeasureSlots, at + n);
    std::fill(score.pat.begin() + at, score.pat.begin() + end, kEmpty);
    ctx.settings.work_changed = 1;
}

void score_delete(Context& ctx, int at, int n) {
    Score& score = ctx.score;
    const int count = score.measure_count;
    if (at < 0 || at >= count) return;
    n = std::clamp(n, 0, std::min(count - at, count - kVisibleMeasures));
    if (n == 0) return;
    std::copy(score.pat.begin(), score.pat.end(), score.tmp_pat.begin());
    const int out = copy_back(score, at + n, count, at);
    empty_from(score, out);
    score.measure_count = static_cast<int16_t>(count - n);
    score.first_measure = static_cast<int16_t>(std::clamp<int>(score.first_measure, 0, score.measure_count - kVisibleMeasures));
    ctx.settings.work_changed = 1;
}

}  // namespace kadenzo
