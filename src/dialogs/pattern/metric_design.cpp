// Meter rules, the meter change of a pattern, and the value rows of the
// meter dialogs.
#include "dialogs/pattern/metric_design.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/division_ticks.h"
#include "model/note_store.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"

namespace kadenzo::pattern {

namespace {

// The most divisions per beat allowed under the PPQN rule.
constexpr int kPpqnRuleDivisions = 24;

// Multiplies in 32 bits before dividing, which truncates toward zero, then clamps to int8. For
// example, start 6 with old length 16 and new length 12 gives 72 / 16 = 4. The caller guarantees
// old_length is at least 1.
int8_t scaled(int value, int new_length, int old_length) {
    const int32_t v = static_cast<int32_t>(value) * new_length / old_length;
    return static_cast<int8_t>(std::clamp<int32_t>(v, -128, 127));
}

}  // namespace

bool meter_allowed(int beats, int divisions, bool ppqn_rule) {
    if (beats < 1 || beats > kMaxBeats || divisions < 1 || divisions > kMaxDivisionsPerBeat) return false;
    // For example, 8 beats of 16 divisions is refused whenever 128 exceeds kMaxMeasureDivisions,
    // even though each value alone is allowed.
    if (beats * divisions > kMaxMeasureDivisions) return false;
    return !ppqn_rule || divisions <= kPpqnRuleDivisions;
}

void change_meter(Context& ctx, int p, int beats, int divisions) {
    Pattern& pattern = ctx.patterns[p];
    // An unchanged meter does no work and does not mark the document changed.
    if (pattern.beats_per_measure == beats && pattern.divisions_per_beat == divisions) return;
    // The max with 1 keeps scaled from dividing by zero.
    const int old_length = std::max(pattern.measure_divisions(), 1);
    const int new_length = beats * divisions;
    pattern.beats_per_measure = static_cast<int16_t>(beats);
    pattern.divisions_per_beat = static_cast<int16_t>(divisions);
    // Scaled starts may bring a later note of a lower line onto the start of
    // an earlier one; the records are refilled in start-then-line order.
    std::vector<Note> notes;
    // Walks note_count records of the pattern's chain through next, copying each one.
    NoteRef ref = pattern.notes;
    for (int i = 0; i < pattern.note_count; ++i) {
        Note n = ctx.store.pool[ref];
        ref = n.next;
        if (ctx.settings.rescale_starts) n.start = scaled(n.start, new_length, old_length);
        if (ctx.settings.rescale_durations) n.length = scaled(n.length, new_length, old_length);
        notes.push_back(n);
    }
    // The sort is stable, so notes with the same start and line keep their chain order.
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.start != b.start ? a.start < b.start : a.line < b.line;
    });
    // Writes the sorted values back into the same records in chain order. Only line, start, length
    // and loudness are written, so next and the chain itself are left as they were.
    ref = pattern.notes;
    for (const Note& n : notes) {
        Note& record = ctx.store.pool[ref];
        record.line = n.line;
        record.start = n.start;
        record.length = n.length;
        record.loudness = n.loudness;
        ref = record.next;
    }
    // Runs after the notes are rewritten, so the recompute and normalization see the new starts
    // and lengths.
    recompute_division_ticks(ctx.settings, pattern);
    normalize_pattern(ctx, p);
    ctx.settings.work_changed = 1;
}

void layout_meter_rows(ui::ProgramToolkit& tk, int first, int x0, int beats_y, int divisions_y) {
    for (int v = 1; v <= kMaxBeats; ++v) {
        // Eight values per row; for example, v = 10 sits at x0 + 24, 13 pixels below the first
        // row.
        const int x = x0 + 24 * ((v - 1) % 8);
        const int dy = 13 * ((v - 1) / 8);
        const std::string label = std::to_string(v);
        ui::dbox_button(tk, first + v - 1, x, beats_y - dy, x + 24, beats_y - dy + 13, label);
        ui::dbox_button(tk, first + kMaxBeats + v - 1, x, divisions_y - dy, x + 24, divisions_y - dy + 13, label);
    }
}

void draw_meter_rows(ui::ProgramToolkit& tk, int first, int beats, int divisions, bool ppqn_rule) {
    for (int v = 1; v <= kMaxBeats; ++v) {
        for (int row = 0; row < 2; ++row) {
            const int index = first + row * kMaxBeats + v - 1;
            const gfx::Rect& r = tk.dbox.br[index];
            ui::draw_label(tk, r, std::to_string(v));
            // A beats button is checked against the chosen divisions, and a divisions button
            // against the chosen beats.
            const bool allowed = row == 0 ? meter_allowed(v, divisions, ppqn_rule) : meter_allowed(beats, v, ppqn_rule);
            if (!allowed) ui::grey_inside(tk, r);
            // The chosen value is inverted after greying, so it is highlighted even when greyed.
            if (v == (row == 0 ? beats : divisions)) ui::invert_inside(tk, r);
        }
    }
}

bool click_meter_rows(ui::ProgramToolkit& tk, int first, int hit, int& beats, int& divisions, bool ppqn_rule) {
    if (hit < first || hit >= first + kMeterButtons) return false;
    // Offsets below kMaxBeats are beats. For example, hit first + 35 is divisions 4.
    const int v = (hit - first) % kMaxBeats + 1;
    const bool is_beats = hit - first < kMaxBeats;
    const int b = is_beats ? v : beats;
    const int d = is_beats ? divisions : v;
    // A greyed value changes nothing and redraws nothing.
    if (!meter_allowed(b, d, ppqn_rule)) return false;
    beats = b;
    divisions = d;
    draw_meter_rows(tk, first, beats, divisions, ppqn_rule);
    return true;
}

}  // namespace kadenzo::pattern
