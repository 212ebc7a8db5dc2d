// Rectangles of the librarian.
#include "pages/librarian/librarian_layout.h"

#include "toolkit/dbox.h"

namespace kadenzo::pages {

namespace {

// Page y grows upward, so row 0 is the top row and each later row sits 13 lower: row 0 has bottom
// 294 and top 307, and row 22 has bottom 8 and top 21. Each row's top equals the bottom of the row
// above, so the frames touch.
int row_bottom(int row) { return 294 - kLibraryRowHeight * row; }
int row_top(int row) { return 307 - kLibraryRowHeight * row; }
// Any list value other than kDocumentList gets the viewed list's x of 389.
int list_left(int list) { return list == kDocumentList ? 74 : 389; }
int bar_left(int list) { return list == kDocumentList ? 311 : 626; }

}  // namespace

gfx::Rect number_cell(int list, int row) {
    const int x = list_left(list);
    return gfx::Rect(x, row_bottom(row), x + 24, row_top(row));
}

// The name cell starts 25 past the list's left edge and is 208 wide, so it lies just right of the
// 24-wide number cell.
gfx::Rect name_cell(int list, int row) {
    const int x = list_left(list) + 25;
    return gfx::Rect(x, row_bottom(row), x + 208, row_top(row));
}

// The up arrow shares its top, 307, with row 0's top.
gfx::Rect up_arrow(int list) { return gfx::Rect(bar_left(list), 292, bar_left(list) + 20, 307); }

// The lower scroll-bar parts end level with the last row.
gfx::Rect down_arrow(int list) {
    // Row 22's bottom is 8, so the down arrow spans y 8 to 23.
    const int bottom = row_bottom(kLibraryRows - 1);
    return gfx::Rect(bar_left(list), bottom, bar_left(list) + 20, bottom + 15);
}

gfx::Rect scroll_track(int list) {
    // The track fills the gap between the arrows: from the down arrow's top (23) to the up arrow's
    // bottom (292).
    return gfx::Rect(bar_left(list), down_arrow(list).y2, bar_left(list) + 20, up_arrow(list).y1);
}

gfx::Rect list_picture(int list) {
    // This spans from row 22's bottom (8) to row 0's top (307), and from the number cells' left
    // edge to the name cells' right edge.
    return gfx::Rect(number_cell(list, 0).x1, row_bottom(kLibraryRows - 1), name_cell(list, 0).x2, row_top(0));
}

int row_step_device(const gfx::Kit& kit) {
    // A positive step means device y grows downward. The check on row 0's own height requires each
    // row to be exactly one step tall on the device. A zero or negative step comes back unchanged,
    // and the caller uses it only when it is above 0.
    const int step = kit.to_device_y(row_bottom(1)) - kit.to_device_y(row_bottom(0));
    for (int row = 1; row < kLibraryRows; ++row)
        if (kit.to_device_y(row_bottom(row)) - kit.to_device_y(row_bottom(row - 1)) != step) return 0;
    if (kit.to_device_y(row_top(0)) - kit.to_device_y(row_bottom(0)) != -step) return 0;
    return step;
}

gfx::Rect list_thumb(int list, int first) {
    const gfx::Rect t = scroll_track(list);
    // The track's top is 292, so the thumb's bottom sits at 278 when first is 0. It falls linearly
    // to the track's bottom plus one (24) when first is 27. For first 10: 278 - 10*254/27 = 278 -
    // 94 = 184, using integer division.
    const int32_t top_low = t.y2 - kLibraryRowHeight - 1;
    const int32_t low = top_low - first * (top_low - (t.y1 + 1)) / kLibraryLastFirst;
    return gfx::Rect(t.x1 + 1, low, t.x2 - 1, low + kLibraryRowHeight);
}

gfx::Rect library_area(int id) {
    // The range tests rely on the id blocks rising in order; the row is the id's offset from the
    // start of its block.
    if (id < kAreaViewNumber) return number_cell(kDocumentList, id - kAreaDocNumber);
    if (id < kAreaDocName) return number_cell(kViewedList, id - kAreaViewNumber);
    if (id < kAreaViewName) return name_cell(kDocumentList, id - kAreaDocName);
    if (id < kAreaDocUp) return name_cell(kViewedList, id - kAreaViewName);
    switch (id) {
    case kAreaDocUp: return up_arrow(kDocumentList);
    case kAreaDocDown: return down_arrow(kDocumentList);
    case kAreaViewUp: return up_arrow(kViewedList);
    case kAreaViewDown: return down_arrow(kViewedList);
    // Both tempo rectangles lie inside kLibraryTempoBox.
    case kAreaLibTempoNumber: return gfx::Rect(674, 158, 709, 173);
    case kAreaLibTempoSlider: return gfx::Rect(682, 25, 701, 155);
    // Ids past 97 give an empty rectangle.
    default: return gfx::Rect();
    }
}

void register_library_areas(ui::ProgramToolkit& tk) {
    ui::sbox_open(tk, kLibraryAreaCount);
    // Areas are registered in id order, so the index sbox_hit reports equals the area id used
    // throughout the page.
    for (int id = 0; id < kLibraryAreaCount; ++id) {
        const gfx::Rect r = library_area(id);
        ui::sbox_rect(tk, id, r.x1, r.y1, r.x2, r.y2);
    }
}

}  // namespace kadenzo::pages
