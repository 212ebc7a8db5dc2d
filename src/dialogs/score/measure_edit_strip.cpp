// The measure edit strip: a count, two prompt lines and "Cancel" over the
// menu bar, open while the user clicks in the page below. The kinds differ in
// their texts and in the range of the count; the page says what a click does.
#include "dialogs/score/measure_edit_strip.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

constexpr int kCount = 0;
constexpr int kCancel = 1;

const gfx::Rect kFirstLine(220, 306, 520, 318);
const gfx::Rect kSecondLine(220, 293, 520, 305);
const gfx::Rect kUpperCaption(133, 314, 205, 325);
const gfx::Rect kLowerCaption(133, 286, 205, 297);

struct StripText {
    const char* title;
    const char* first;
    const char* second;
    const char* upper;
    const char* lower;
};

constexpr StripText kTexts[] = {
    {"Insert Measures", "Click just after where you'd", "like to start INSERTING measures.", "Insert", "Measures"},
    {"Clear Measures", "Click within the first measure", "you'd like to CLEAR.", "Clear", "Measures"},
    {"Delete Measures", "Click within the first measure", "you'd like to DELETE.", "Delete", "Measures"},
    {"Offset a Line", "Click the mouse within the", "line you'd like to OFFSET.", "Offset", "Divisions"},
    {"Append Measures", "Click just before where you'd", "like to start APPENDING measures.", "Append", "Measures"},
};

constexpr StripText kSorry = {"Sorry...can't do that!", "You don't have a number of measures",
                              "in your score to allow that action.", "", ""};

// What the strip of a kind starts with and accepts; refused when the score is
// at a limit the action would break.
struct CountRange {
    int initial = 1;
    int low = 1;
    int high = 1;
    bool refused = false;
};

CountRange count_range(const Context& ctx, int kind) {
    const int measures = ctx.score.measure_count;
    switch (kind) {
        case kStripInsert:
        case kStripAppend:
            return {1, 1, kMeasureSlots - measures, measures >= kMeasureSlots};
        case kStripClear:
            return {1, 1, std::max(1, measures - ctx.score.first_measure), false};
        case kStripDelete:
            return {1, 1, measures - 28, measures <= 28};
        default: {
            const Pattern& pattern = ctx.patterns[ctx.settings.current_pattern];
            const int d = std::max(1, pattern.measure_divisions());
            return {0, 1 - d, d - 1, false};
        }
    }
}

void draw_strip(ui::ProgramToolkit& tk, const StripText& text, int count) {
    ui::dbox_open(tk, 2, 118, 282, 634, 345);
    ui::dbox_button(tk, kCount, 149, 298, 189, 313, "");
    ui::dbox_button(tk, kCancel, 535, 297, 619, 314, "Cancel");
    ui::dbox_draw(tk, 1, 2, text.title);
    ui::dbox_number(tk, count, kCount);
    ui::draw_label(tk, kFirstLine, text.first);
    ui::draw_label(tk, kSecondLine, text.second);
    ui::draw_label(tk, kUpperCaption, text.upper);
    ui::draw_label(tk, kLowerCaption, text.lower);
}

// The count typed into its button, cut to an integer and clamped to the
// kind's range; shown again when the clamp changed it.
int edit_count(ui::ProgramToolkit& tk, int kind, int count, const CountRange& range) {
    const int no_minus = kind == kStripOffset ? 0 : 1;
    const double typed = *ui::numbox(tk, tk.dbox.br[kCount], 3, count, 0, no_minus, 0);
    int v = static_cast<int>(std::clamp(std::trunc(typed), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    if (ui::clamp(v, range.low, range.high) != 0) ui::dbox_number(tk, v, kCount);
    return v;
}

}  // namespace

int measure_edit_strip(ui::ProgramToolkit& tk, int kind, const StripClick& on_page_click) {
    if (kind < kStripInsert || kind > kStripAppend) return 0;
    const CountRange range = count_range(tk.ctx, kind);
    int count = range.refused ? 0 : range.initial;
    draw_strip(tk, range.refused ? kSorry : kTexts[kind], count);
    int flags = 0;
    // Enter and Escape leave the strip as "Cancel" does; so does any click on
    // the "Sorry" form.
    ui::modal_loop(tk, -1, kCancel, [&](const ui::DialogEvent& e) {
        if (!e.click) return ui::ModalStep::stay;
        if (range.refused) return ui::ModalStep::cancel;
        if (e.hit == kCount) {
            count = edit_count(tk, kind, count, range);
            return ui::ModalStep::stay;
        }
        if (ui::mouse_in(tk, tk.dbox.box)) return ui::ModalStep::stay;  // inside the strip, on no button
        const int result = on_page_click ? on_page_click(count) : -1;
        if (result < 0) return ui::ModalStep::stay;
        flags = result;
        return ui::ModalStep::ok;
    });
    ui::dbox_close(tk, flags);
    return flags;
}

}  // namespace kadenzo
