// Drawing the notepad: the text area, the 25 lines and the cursor, which is
// an inverted cell (inverting it again takes it away).
#include <cstring>
#include <string_view>

#include "gfx/patterns.h"
#include "pages/notepad/notepad_layout.h"
#include "pages/notepad/notepad_page.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::pages {

void NotepadPage::redraw(const gfx::Rect* rect, int) {
    if (rect) {
        ui::tick(tk_);
        // The pages' own background (the third colour) where no control is.
        ui::paint_logical(tk_.kit, *rect, tk_.ctx.settings.color_unused);
        if (overlaps(*rect, tk_.mbar.bar)) ui::mbar_draw(tk_);
        if (overlaps(*rect, kNoteTextArea)) {
            ui::erase_box(tk_, kNoteTextArea);
            ui::frame_box(tk_, kNoteTextArea, 1);
            cursor_shown_ = false;
        }
    }
    draw_lines(0);
    show_cursor();
    ui::present(tk_);
}

void NotepadPage::draw_line(int line) {
    const gfx::Rect strip = line_strip(tk_, line);
    const bool covers_cursor = cursor_shown_ && overlaps(strip, cursor_drawn_);
    if (covers_cursor) hide_cursor();
    ui::erase_box(tk_, strip);
    const auto& l = text()[line];
    // On a narrow device a full line would run over the area's frame.
    tk_.kit.set_clip(kNoteTextArea.inside());
    ui::draw_text(tk_, note_text_left(tk_), note_baseline(line),
                  std::string_view(l.data(), static_cast<std::size_t>(line_length(text(), line))));
    tk_.kit.reset_clip();
    if (covers_cursor) show_cursor();
}

void NotepadPage::draw_lines(int first) {
    for (int l = first; l < kNotepadLines; ++l) draw_line(l);
}

void NotepadPage::show_cursor() {
    if (cursor_shown_) return;
    cursor_drawn_ = cursor_cell(tk_, cursor_);
    tk_.kit.invert_rect(cursor_drawn_);
    cursor_shown_ = true;
}

void NotepadPage::hide_cursor() {
    if (!cursor_shown_) return;
    tk_.kit.invert_rect(cursor_drawn_);
    cursor_shown_ = false;
}

// The cursor moves: its old cell inverted back, the new one inverted, and
// the cursor's area follows it.
void NotepadPage::place_cursor(const NoteCursor& c) {
    const bool shown = cursor_shown_;
    hide_cursor();
    cursor_ = c;
    const gfx::Rect cell = cursor_cell(tk_, cursor_);
    ui::sbox_rect(tk_, kNoteAreaCursor, cell.x1, cell.y1, cell.x2, cell.y2);
    if (shown) show_cursor();
}

}  // namespace kadenzo::pages
