// The notepad's geometry.
#include "pages/notepad/notepad_layout.h"

#include <algorithm>
#include <string_view>

#include "toolkit/draw.h"

namespace kadenzo::pages {

// Text starts one space width right of the area's left edge.
int note_text_left(ui::ProgramToolkit& tk) { return kNoteTextArea.x1 + ui::text_width(tk, " "); }

gfx::Rect cursor_cell(ui::ProgramToolkit& tk, const NoteCursor& c) {
    const int space = std::max(1, ui::text_width(tk, " "));
    const int x = kNoteTextArea.x1 + (c.column + 1) * space - 1;
    const int y = note_baseline(c.line);
    return gfx::Rect(x, y, x + space - 1, y + 10);
}

// The UI font is set first so that the descent belongs to the font the text is drawn in. The strip
// is clamped to the area shrunk by 3, so erasing it leaves the frame alone.
gfx::Rect line_strip(ui::ProgramToolkit& tk, int line) {
    if (tk.ui_font) tk.kit.set_font(tk.ui_font);
    const int bottom = note_baseline(line) - tk.kit.font_descent();
    const gfx::Rect inside = kNoteTextArea.shrunk(3);
    return gfx::Rect(inside.x1, std::max<int>(bottom, inside.y1), inside.x2,
                     std::min<int>(bottom + kNoteLinePitch - 1, inside.y2));
}

// Runs from the first line's strip down to the bottom of the inside, which covers every later
// line.
gfx::Rect lines_strip(ui::ProgramToolkit& tk, int first) {
    const gfx::Rect top = line_strip(tk, first);
    return gfx::Rect(top.x1, kNoteTextArea.y1 + 3, top.x2, top.y2);
}

// Column p is the first one whose prefix up to and including p ends right of x. For example, with
// spaces of 8 and left 12, x = 30 skips p = 0 (ends at 20) and p = 1 (ends at 28) and takes p = 2
// (ends at 36).
NoteCursor position_at(ui::ProgramToolkit& tk, const NotepadText& text, const NoteCursor& cursor, int x, int y) {
    NoteCursor c = cursor;
    for (int l = 0; l < kNotepadLines; ++l) {
        if (y >= note_baseline(l) && y < note_baseline(l) + kNoteLinePitch) {
            c.line = l;
            break;
        }
    }
    const int len = line_length(text, c.line);
    const std::string_view s(text[c.line].data(), static_cast<std::size_t>(len));
    const int left = note_text_left(tk);
    c.column = len;
    if (x < left) return c;
    for (int p = 0; p < len; ++p) {
        if (x < left + ui::text_width(tk, s.substr(0, static_cast<std::size_t>(p + 1)))) {
            c.column = p;
            break;
        }
    }
    return c;
}

}  // namespace kadenzo::pages
