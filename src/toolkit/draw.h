// The toolkit's drawing operations, on top of the graphics kit, in logical
// coordinates. Each hides the pointer while it draws (the kit counts nested
// hides), polls the playback tick between kit calls, and draws in the
// toolkit's current colours: normal (the colour words) or reversed (their
// bitwise complements, so highlighting works for any pair of colours).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/patterns.h"
#include "gfx/rect.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// The largest screen copy save_under takes, in bytes.
inline constexpr std::size_t kMaxSaveBytes = 65535;

void use_normal_colours(Toolkit& tk);
void use_reversed_colours(Toolkit& tk);
bool colours_reversed(const Toolkit& tk);

// Drawing over whatever a page has set up (the menu bar and its pull-downs):
// while one lives, the clip is the whole screen, so a clip the page left
// behind cuts nothing off, and the colours are the normal ones; afterwards the
// kit's drawing state and the toolkit's colour words are the page's again.
class OverPage {
public:
    explicit OverPage(Toolkit& tk);
    ~OverPage();
    OverPage(const OverPage&) = delete;
    OverPage& operator=(const OverPage&) = delete;

private:
    Toolkit& tk_;
    int pen_, back_, pattern_, mode_;
    const gfx::Font* font_;
    gfx::DeviceRect clip_;
    int pen_word_, back_word_;
};

// n one-pixel frames, the first on the edge, each further one a pixel inside.
void frame_box(Toolkit& tk, const gfx::Rect& r, int n);
// Inverts the inside; twice restores the picture.
void invert_inside(Toolkit& tk, const gfx::Rect& r);
// Fill pattern 0..31 in the pen colour on the background colour, inside.
void fill_inside(Toolkit& tk, const gfx::Rect& r, int pattern);
// The whole rectangle in the pattern and colour, then a foreground frame.
void paint_box(Toolkit& tk, const gfx::Rect& r, int pattern, int colour);
void erase_inside(Toolkit& tk, const gfx::Rect& r);
// The whole rectangle, edge included, in the background colour.
void erase_box(Toolkit& tk, const gfx::Rect& r);
// The disabled look: half of the inside's pixels take the background colour.
void grey_inside(Toolkit& tk, const gfx::Rect& r);
// A round-cornered option button, with its filled mark when on is non-zero.
void option_button(Toolkit& tk, const gfx::Rect& r, int on);
// A one-pixel line from (x1, y1) to (x2, y2), both ends included.
void draw_line(Toolkit& tk, int x1, int y1, int x2, int y2);
// Device pixels in one colour, or in a fill pattern of it on `back`; no frame
// and no pointer hiding (the pages paint their own backgrounds with these).
void paint_device(gfx::Kit& kit, const gfx::DeviceRect& r, int colour, int pattern = gfx::PATTERN_SOLID,
                  int back = 0);
// The same for a rectangle in screen units.
void paint_logical(gfx::Kit& kit, const gfx::Rect& r, int colour);
// Text with its left end at x and its baseline at y.
void draw_text(Toolkit& tk, int x, int y, std::string_view s);
// Text centred across and up and down at (x, y), as a title in a bar.
void draw_text_centred(Toolkit& tk, int x, int y, std::string_view s);
// The same for callers that have hidden the pointer already.
void draw_text_shown(Toolkit& tk, int x, int y, std::string_view s);
// Erases the inside and centres the text in it both ways.
void draw_label(Toolkit& tk, const gfx::Rect& r, std::string_view s);
// Erases the inside and draws the text from one space-width right of x1,
// vertically centred.
void draw_field(Toolkit& tk, const gfx::Rect& r, std::string_view s);
// Copies the screen under r into out when the copy takes 1..65535 bytes and
// memory allows (else out is left empty), then erases r and frames it n times.
void save_under(Toolkit& tk, const gfx::Rect& r, std::vector<uint8_t>& out, int n);
// Puts a copy save_under took back with its top-left corner at r's.
void restore_under(Toolkit& tk, const gfx::Rect& r, const std::vector<uint8_t>& saved);
void clear_screen(Toolkit& tk);
// Moves the picture in r by dx right and dy up; the uncovered strip takes
// the background colour.
void scroll_area(Toolkit& tk, const gfx::Rect& r, int dx, int dy);

// The caption of a scroll arrow: a filled triangle centred in the inside.
enum class Arrow { up, down, left, right };
void draw_arrow(Toolkit& tk, const gfx::Rect& r, Arrow direction);

// Text in a field drawn over its own cell (the cell is erased first, so a
// space takes a character away): left end at x, vertically centred in r.
void draw_cell_text(Toolkit& tk, const gfx::Rect& r, int x, std::string_view s);

// The text cursor of a field taking keys: a bar one pixel wide and as high
// as the text in the first pixel column of the cell at x, where the next
// character goes (the font leaves that column empty, so the bar never
// touches the character before it), drawn in the pen colour (on) or taken
// away in the background colour (off).
void draw_text_cursor(Toolkit& tk, const gfx::Rect& r, int x, bool on);

// Width of a string (and of a space) in the toolkit's font, logical pixels.
int text_width(Toolkit& tk, std::string_view s);

}  // namespace kadenzo::ui
