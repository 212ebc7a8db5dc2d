// The score's dialogs: what a click does in the measure edit strip's score
// kinds, the section to play, and the interval of the measure numbers.
#include "dialogs/score/score_dialogs.h"

#include <algorithm>

#include "dialogs/score/measure_edit_strip.h"
#include "model/score_ops.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

// The frame style both dialogs here pass to dbox_draw.
constexpr int kDialogFrame = 3;

// The action of a score kind on the measure clicked.
void act_on_measure(Context& ctx, int kind, int measure, int count) {
    // Append inserts after the clicked measure, Insert before it. Delete clears the count measures
    // and then removes them.
    switch (kind) {
    case kStripInsert: score_insert(ctx, measure, count); break;
    case kStripAppend: score_insert(ctx, measure + 1, count); break;
    case kStripClear: score_clear_measures(ctx, measure, count); break;
    case kStripDelete:
        score_clear_measures(ctx, measure, count);
        score_delete(ctx, measure, count);
        break;
    default: break;
    }
}

// The one checked entry of the play-range group moves to `mode`.
void move_range_mark(ui::MenuBar& mb, PlayRange old_range, PlayRange range) {
    using namespace ui::score_menu;
    // Does nothing unless the menu bar is on page 1. Entries are kPlayAll plus the range's value,
    // so the PlayRange values map onto consecutive Options entries.
    if (mb.page != 1) return;
    const int old_entry = options::kPlayAll + static_cast<int>(old_range);
    const int entry = options::kPlayAll + static_cast<int>(range);
    // mbar_flip toggles, so each entry is flipped only when its state differs from the one wanted.
    if (old_range >= PlayRange::all && old_range <= PlayRange::section && mb.checked(kOptions, old_entry))
        ui::mbar_flip(mb, kOptions, old_entry, ui::MENU_CHECKED);
    if (!mb.checked(kOptions, entry)) ui::mbar_flip(mb, kOptions, entry, ui::MENU_CHECKED);
}

}  // namespace

int score_edit_strip(ui::ProgramToolkit& tk, int kind, const ColumnAtPointer& column_at_pointer) {
    // The offset kind is refused here without opening a strip.
    if (kind == kStripOffset) return 0;
    return measure_edit_strip(tk, kind, [&](int count) {
        // Having no callback counts as off the grid. -1 keeps the strip open, and the column is
        // counted from first_measure.
        const int column = column_at_pointer ? column_at_pointer() : -1;
        if (column < 0 || column >= kVisibleMeasures) return -1;
        act_on_measure(tk.ctx, kind, tk.ctx.score.first_measure + column, count);
        return kRedrawScoreGrid;
    });
}

int section_dialog(ui::ProgramToolkit& tk) {
    constexpr int kFrom = 0, kTo = 1, kOk = 2, kCancel = 3;
    Context& ctx = tk.ctx;
    PlaySettings& ps = ctx.play_settings;
    const int last = ctx.score.measure_count;
    // The section is stored 0-based and shown 1-based, clamped to 1..measure_count.
    int from = std::clamp(ps.section_start + 1, 1, last);
    int to = std::clamp(ps.section_end + 1, 1, last);
    ui::dbox_open(tk, 4, 226, 181, 494, 326);
    ui::dbox_button(tk, kFrom, 388, 258, 436, 273, "");
    ui::dbox_button(tk, kTo, 388, 238, 436, 253, "");
    ui::dbox_button(tk, kOk, 370, 196, 454, 213, "OK");
    ui::dbox_button(tk, kCancel, 266, 196, 350, 213, "Cancel");
    ui::dbox_draw(tk, 1, kDialogFrame, "Set the Section to Play");
    ui::draw_text(tk, 305, 282, "Play the Score");
    ui::draw_text(tk, 285, 262, "from measure");
    ui::draw_text(tk, 301, 242, "to measure");
    ui::dbox_number(tk, from, kFrom);
    ui::dbox_number(tk, to, kTo);
    const bool ok = ui::modal_loop(tk, kOk, kCancel, [&](const ui::DialogEvent& e) {
        if (!e.click) return;
        // Editing one end keeps the other on its side of it.
        if (e.hit == kFrom) {
            // Raising from above to pulls to up with it: from 12 with to 8 leaves to at 12, shown
            // again.
            from = ui::edit_value(tk, kFrom, from, 1, last, 4);
            if (ui::clamp(to, from, last) != 0) ui::dbox_number(tk, to, kTo);
        } else if (e.hit == kTo) {
            to = ui::edit_value(tk, kTo, to, 1, last, 4);
            if (ui::clamp(from, 1, to) != 0) ui::dbox_number(tk, from, kFrom);
        }
    });
    if (ok) {
        ps.section_start = static_cast<int16_t>(from - 1);
        ps.section_end = static_cast<int16_t>(to - 1);
        // Goes before set_range, because move_range_mark reads the old range from ps.range().
        move_range_mark(tk.mbar, ps.range(), PlayRange::section);
        ps.set_range(PlayRange::section);
        ctx.settings.work_changed = 1;
    }
    ui::dbox_close(tk, 0);
    return 0;
}

int measure_numbers_dialog(ui::ProgramToolkit& tk) {
    constexpr int kInterval = 0, kCancel = 1, kOk = 2;
    // A stored interval outside 1..999 is brought into range before it is shown.
    int interval = std::clamp<int>(tk.ctx.score.number_interval, 1, 999);
    ui::dbox_open(tk, 3, 184, 201, 570, 326);
    ui::dbox_button(tk, kInterval, 477, 263, 517, 278, "");
    ui::dbox_button(tk, kCancel, 283, 216, 367, 233, "Cancel");
    ui::dbox_button(tk, kOk, 387, 216, 471, 233, "OK");
    ui::dbox_draw(tk, 1, kDialogFrame, "Display Measure Numbers");
    ui::draw_text(tk, 237, 274, "Display a new measure number");
    ui::draw_text(tk, 253, 261, "every how many measures?");
    ui::dbox_number(tk, interval, kInterval);
    const auto on_event = [&](const ui::DialogEvent& e) {
        if (e.click && e.hit == kInterval) interval = ui::edit_value(tk, kInterval, interval, 1, 999, 3);
    };
    // The second lambda runs only on "OK": it stores the interval and gives kRedrawNumbers as the
    // result.
    return ui::modal_dialog(tk, kOk, kCancel, on_event, [&] {
        tk.ctx.score.number_interval = static_cast<int16_t>(interval);
        return kRedrawNumbers;
    });
}

}  // namespace kadenzo
