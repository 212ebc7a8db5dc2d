// Drawing the librarian: the two lists row by row, their arrows, tracks and
// thumbs, the tempo box, and the dotted frame that follows a dragged name.
#include <cstring>
#include <string>
#include <string_view>

#include "gfx/patterns.h"
#include "pages/librarian/librarian_page.h"
#include "engine/transport.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::pages {

namespace {

// The name arrays need not end in a NUL: strnlen stops at N, so a full array yields all N
// characters.
template <std::size_t N>
std::string_view name_text(const std::array<char, N>& name) {
    return std::string_view(name.data(), ::strnlen(name.data(), N));
}

}  // namespace

// No rectangle with flags -1 repaints the whole screen. Any rectangle repaints its background and
// parts clipped to it, then forces both name lists. No rectangle with other flags redraws just the
// flagged parts.
void LibrarianPage::redraw(const gfx::Rect* rect, int flags) {
    const gfx::Rect screen = gfx::full_screen();
    if (!rect && flags == -1) rect = &screen;
    if (rect) {
        ui::tick(tk_);
        tk_.kit.set_clip(*rect);
        // The pages' own background (the third colour) where no control is.
        ui::paint_logical(tk_.kit, *rect, tk_.ctx.settings.color_unused);
        draw_parts(*rect);
        tk_.kit.reset_clip();
        // Both lists' names are redrawn unclipped after a repaint, because the background paint
        // covered them and draw_parts does not draw names.
        flags = kRedrawDocNames | kRedrawViewedNames;
    }
    if (flags & kRedrawDocNames) draw_names(kDocumentList);
    if (flags & kRedrawViewedNames) draw_names(kViewedList);
    if (flags & kRedrawThumbs) {
        draw_thumb(kDocumentList);
        draw_thumb(kViewedList);
    }
    if (flags & kRedrawTempo) draw_tempo_box();
    // The list headings are drawn on every call, even with flags 0, and the screen is then
    // presented.
    ui::draw_text(tk_, 74, 310, "Patterns...");
    ui::draw_text(tk_, 389, 310, "Viewing...");
    ui::present(tk_);
}

// Everything that meets `area` besides the names, over the background.
void LibrarianPage::draw_parts(const gfx::Rect& area) {
    if (overlaps(area, tk_.mbar.bar)) ui::mbar_draw(tk_);
    for (int list : {kDocumentList, kViewedList}) {
        for (int row = 0; row < kLibraryRows; ++row) {
            const gfx::Rect n = number_cell(list, row);
            ui::frame_box(tk_, n, 1);
            ui::frame_box(tk_, name_cell(list, row), 1);
            // Numbers are shown one-based: with first_[list] at 0, row 0 reads "1".
            ui::draw_label(tk_, n, std::to_string(first_[list] + row + 1));
        }
        // Arrows and the thumb are drawn only where the repainted area meets them. The cell frames
        // and numbers above are drawn every time, leaving the clip to cut them.
        if (overlaps(area, up_arrow(list)) || overlaps(area, down_arrow(list))) draw_arrows(list);
        if (overlaps(area, scroll_track(list))) draw_thumb(list);
    }
    if (overlaps(area, kLibraryTempoBox)) draw_tempo_box();
}

void LibrarianPage::draw_row(int list, int row) {
    const int p = first_[list] + row;
    const gfx::Rect n = number_cell(list, row);
    const gfx::Rect name = name_cell(list, row);
    // The number cell is erased before relabelling, so a previous number does not show through.
    ui::erase_box(tk_, n);
    ui::frame_box(tk_, n, 1);
    ui::draw_label(tk_, n, std::to_string(p + 1));
    ui::frame_box(tk_, name, 1);
    // Both lists index by first_[list] + row: the document list reads pattern names, the viewed
    // list reads vname.
    if (list == kDocumentList) ui::draw_field(tk_, name, name_text(ctx().patterns[p].name));
    else ui::draw_field(tk_, name, name_text(ctx().vname[p]));
}

void LibrarianPage::draw_names(int list) {
    for (int row = 0; row < kLibraryRows; ++row) {
        const int p = first_[list] + row;
        const gfx::Rect name = name_cell(list, row);
        if (list == kDocumentList) ui::draw_field(tk_, name, name_text(ctx().patterns[p].name));
        else ui::draw_field(tk_, name, name_text(ctx().vname[p]));
    }
}

// The track is framed and filled with pattern 4. The thumb, placed by list_thumb from the list's
// first row, is then erased out of it and framed.
void LibrarianPage::draw_thumb(int list) {
    const gfx::Rect track = scroll_track(list);
    ui::frame_box(tk_, track, 1);
    ui::fill_inside(tk_, track, 4);
    const gfx::Rect thumb = list_thumb(list, first_[list]);
    ui::erase_box(tk_, thumb);
    ui::frame_box(tk_, thumb, 1);
}

void LibrarianPage::draw_arrows(int list) {
    for (const auto& [r, direction] : {std::pair{up_arrow(list), ui::Arrow::up},
                                       std::pair{down_arrow(list), ui::Arrow::down}}) {
        ui::erase_box(tk_, r);
        ui::frame_box(tk_, r, 1);
        ui::draw_arrow(tk_, r, direction);
    }
}

// Clearing the box first lets the slider draw its number and bar on an empty field.
void LibrarianPage::draw_tempo_box() {
    ui::erase_box(tk_, kLibraryTempoBox);
    ui::frame_box(tk_, kLibraryTempoBox, 2);
    ui::draw_text(tk_, 672, 177, "Tempo");
    tempo_.draw();
}

// The dotted frame of a drag, drawn by exclusive or: drawn again, it is gone.
void LibrarianPage::draw_drag_frame(const gfx::Rect& r) {
    ui::tick(tk_);
    gfx::Kit& kit = tk_.kit;
    // The pen is foreground XOR background, so drawing it over either colour turns that pixel into
    // the other.
    kit.set_pen(tk_.color_foreground ^ tk_.color_background);
    kit.set_back(0);  // the pattern's clear bits leave the picture alone
    kit.set_pattern(3);
    kit.set_transfer_mode(gfx::TRANSFER_XOR);
    kit.frame_rect(r);
    // Solid pattern and replace mode are restored so later drawing does not XOR or dot.
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
}

}  // namespace kadenzo::pages
