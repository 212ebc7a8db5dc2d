// The prompt strips of the pattern page's Edit menu: the click-driven grid
// edits, offset a line (the measure edit strip in its offset kind), and the
// Yes/No strips that sort the lines or clear the pattern or the score.
#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "model/pattern_defaults.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "model/pattern_ops.h"
#include "dialogs/score/measure_edit_strip.h"
#include "model/score_ops.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// The strip box holds a title and two text lines, drawn by show_lines, which later prompts
// overwrite in place.
const gfx::Rect kStripBox(110, 282, 580, 345);
const gfx::Rect kFirstLine(130, 306, 456, 318);
const gfx::Rect kSecondLine(130, 293, 456, 305);
constexpr int kStripFrame = 2;

struct StripText {
    const char* title;
    const char* first;
    const char* second;
};

// Rows are picked by kClickTexts[kind], so their order follows the kind values from kInsertBeat to
// kMoveLine.
constexpr StripText kClickTexts[] = {
    {"Insert a New Beat", "Click just after where you'd", "like to INSERT a new beat."},
    {"Clear Notes from a Beat", "Click within the beat", "you'd like to CLEAR."},
    {"Delete a Whole Beat", "Click within the beat", "you'd like to DELETE."},
    {"Clear Notes from a Line", "Click within the line", "you'd like to CLEAR."},
    {"Copy a Line", "Click within the line you", "want to copy FROM."},
    {"Append a New Beat", "Click just before where you'd", "like to APPEND a new beat."},
    {"Move a Line", "Click within the line you", "want to move FROM."},
};

constexpr StripText kSorry = {"Sorry...can't do that!", "You don't have a number of beats",
                              "in your pattern to allow that action."};

void show_lines(ui::ProgramToolkit& tk, std::string_view first, std::string_view second) {
    ui::draw_label(tk, kFirstLine, first);
    ui::draw_label(tk, kSecondLine, second);
}

// Opens the strip with its buttons (each a label and a rectangle) and texts.
struct StripButton {
    const char* label;
    gfx::Rect r;
};

// Buttons are numbered in the order listed. That fixes the ok and cancel numbers given to
// modal_loop: a lone Cancel is 0, Yes is 0 and No! is 1.
void open_strip(ui::ProgramToolkit& tk, const StripText& text, std::initializer_list<StripButton> buttons) {
    ui::dbox_open(tk, static_cast<int>(buttons.size()), kStripBox.x1, kStripBox.y1, kStripBox.x2, kStripBox.y2);
    int i = 0;
    for (const StripButton& b : buttons) ui::dbox_button(tk, i++, b.r.x1, b.r.y1, b.r.x2, b.r.y2, b.label);
    ui::dbox_draw(tk, 1, kStripFrame, text.title);
    show_lines(tk, text.first, text.second);
}

// The next grid cell clicked below the strip; none when the strip is left by
// Enter, Escape or "Cancel" (button 0). Clicks that hit no cell are passed over.
std::optional<GridCell> next_cell(ui::ProgramToolkit& tk, const CellAtPointer& cell_at_pointer) {
    std::optional<GridCell> cell;
    // There is no OK button (-1) and Cancel is button 0, so a cell can only come from a click
    // outside the strip.
    ui::modal_loop(tk, -1, 0, [&](const ui::DialogEvent& e) {
        // Clicks inside the strip never pick a cell.
        if (!e.click || ui::mouse_in(tk, tk.dbox.box)) return ui::ModalStep::stay;
        // With no cell_at_pointer set, or the pointer over no cell, the loop keeps waiting.
        cell = cell_at_pointer ? cell_at_pointer() : std::nullopt;
        return cell ? ui::ModalStep::ok : ui::ModalStep::stay;
    });
    return cell;
}

// The "Sorry" form waits for any left click, Enter or Escape.
void wait_dismissal(ui::ProgramToolkit& tk) {
    // With no OK or Cancel button, the strip ends on any left click, Enter or Escape.
    ui::modal_loop(tk, -1, -1, [](const ui::DialogEvent& e) { return e.click ? ui::ModalStep::ok : ui::ModalStep::stay; });
}

bool allowed(const Pattern& pattern, int kind) {
    // Insert and Append both add a beat, so both depend on can_insert_beat. The clear, copy and
    // move kinds are always allowed.
    if (kind == kInsertBeat || kind == kAppendBeat) return can_insert_beat(pattern);
    if (kind == kDeleteBeat) return can_delete_beat(pattern);
    return true;
}

// Copy or move: the source line is the first cell, the target the second.
// 16 after the edit, 0 when cancelled or the target is the source.
int copy_or_move(ui::ProgramToolkit& tk, int kind, int line, const CellAtPointer& cell_at_pointer) {
    // The strip stays open and its two lines are replaced by the prompt for the target line.
    show_lines(tk, "Now click within the line", kind == kCopyLine ? "you want to copy TO." : "you want to move TO.");
    const std::optional<GridCell> target = next_cell(tk, cell_at_pointer);
    // A cancelled target, or a target on the source line itself, leaves the pattern unchanged.
    if (!target || target->line == line) return 0;
    Context& ctx = tk.ctx;
    const int p = ctx.settings.current_pattern;
    if (kind == kCopyLine) copy_line(ctx, p, line, target->line);
    else move_line(ctx, p, line, target->line);
    return kRedrawGrid;
}

int apply_click_edit(ui::ProgramToolkit& tk, int kind, const GridCell& cell, const CellAtPointer& cell_at_pointer) {
    Context& ctx = tk.ctx;
    const int p = ctx.settings.current_pattern;
    // Taking the max with 1 keeps the division below from dividing by zero when divisions_per_beat
    // is 0.
    const int dpb = std::max<int>(1, ctx.patterns[p].divisions_per_beat);
    // With 4 divisions per beat, division 9 gives beat 2. Insert then inserts at beat 2, Append at
    // beat 3.
    const int beat = cell.division / dpb;
    switch (kind) {
        case kInsertBeat: insert_beat(ctx, p, beat); break;
        case kAppendBeat: insert_beat(ctx, p, beat + 1); break;
        case kClearBeat: clear_beat(ctx, p, beat); break;
        case kDeleteBeat: delete_beat(ctx, p, beat); break;
        case kClearLine: clear_line(ctx, p, cell.line); break;
        // Copy and move need a second click, so they return their own flags. The work is marked
        // changed only when a line was actually copied or moved.
        default: {
            const int flags = copy_or_move(tk, kind, cell.line, cell_at_pointer);
            if (flags != 0) ctx.settings.work_changed = 1;
            return flags;
        }
    }
    ctx.settings.work_changed = 1;
    return kRedrawGrid;
}

// A Yes/No strip: true for "Yes" (Enter, Y, y), false for "No!" (Escape, N, n).
bool confirm_strip(ui::ProgramToolkit& tk, const StripText& text) {
    open_strip(tk, text, {{"Yes", gfx::Rect(476, 308, 560, 325)}, {"No!", gfx::Rect(476, 286, 560, 303)}});
    // Yes is button 0 (the OK step) and No! is button 1 (the cancel step). The letter keys are
    // mapped to the same two results.
    return ui::modal_loop(tk, 0, 1, [](const ui::DialogEvent& e) {
        if (e.is_key('Y') || e.is_key('y')) return ui::ModalStep::ok;
        if (e.is_key('N') || e.is_key('n')) return ui::ModalStep::cancel;
        return ui::ModalStep::stay;
    });
}

}  // namespace

int edit_by_click(ui::ProgramToolkit& tk, int kind, const CellAtPointer& cell_at_pointer) {
    // Kinds outside the range return 0 without opening any strip.
    if (kind < kInsertBeat || kind > kMoveLine) return 0;
    const StripButton cancel{"Cancel", gfx::Rect(476, 297, 560, 314)};
    // A forbidden beat edit shows the Sorry strip until dismissed, then closes with no redraw.
    if (!allowed(tk.ctx.patterns[tk.ctx.settings.current_pattern], kind)) {
        open_strip(tk, kSorry, {cancel});
        wait_dismissal(tk);
        ui::dbox_close(tk, 0);
        return 0;
    }
    open_strip(tk, kClickTexts[kind], {cancel});
    int flags = 0;
    if (const std::optional<GridCell> cell = next_cell(tk, cell_at_pointer))
        flags = apply_click_edit(tk, kind, *cell, cell_at_pointer);
    // flags is 0 when the strip was left without a cell, so nothing is redrawn.
    ui::dbox_close(tk, flags);
    return flags;
}

int offset_line_dialog(ui::ProgramToolkit& tk, const CellAtPointer& cell_at_pointer) {
    return measure_edit_strip(tk, kStripOffset, [&](int count) {
        // Returns -1 when the pointer is over no cell. Otherwise the line under it in the current
        // pattern is offset by count.
        const std::optional<GridCell> cell = cell_at_pointer ? cell_at_pointer() : std::nullopt;
        if (!cell) return -1;
        offset_line(tk.ctx, tk.ctx.settings.current_pattern, cell->line, count);
        return kRedrawGrid;
    });
}

int sort_lines_dialog(ui::ProgramToolkit& tk) {
    constexpr StripText text{"Sort All Lines", "Do you really want to SORT", "all the Lines in this Pattern?"};
    int flags = 0;
    if (confirm_strip(tk, text)) {
        sort_lines(tk.ctx, tk.ctx.settings.current_pattern);
        tk.ctx.settings.work_changed = 1;
        // Sorting reorders the lines, so the line column is redrawn along with the grid.
        flags = kRedrawGrid | kRedrawLineColumn;
    }
    ui::dbox_close(tk, flags);
    return flags;
}

int clear_dialog(ui::ProgramToolkit& tk, ClearWhat what) {
    constexpr StripText pattern_text{"Clear the Current Pattern", "Do you really want to",
                                     "ERASE ALL NOTES in this pattern?"};
    constexpr StripText score_text{"Clear the Score", "Do you really want to", "CLEAR ALL MEASURES in the score?"};
    Context& ctx = tk.ctx;
    int flags = 0;
    if (confirm_strip(tk, what == ClearWhat::pattern ? pattern_text : score_text)) {
        if (what == ClearWhat::score) {
            score_clear(ctx);
            flags = kRedrawScoreGrid;
        } else {
            reset_pattern(ctx, ctx.settings.current_pattern, true);
            const int mode = ctx.settings.line_info_mode;
            // In line info modes 3 and 4 the line column is redrawn with the grid; in other modes
            // only the grid is.
            flags = mode == 3 || mode == 4 ? kRedrawGrid | kRedrawLineColumn : kRedrawGrid;
        }
        ctx.settings.work_changed = 1;
    }
    // The flags are passed to dbox_close as well as returned; both are 0 after No!.
    ui::dbox_close(tk, flags);
    return flags;
}

}  // namespace kadenzo::pattern
