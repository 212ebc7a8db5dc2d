// Rectangles of the interface page.
#include "pages/interface/interface_page_layout.h"

#include "toolkit/dbox.h"

namespace kadenzo::iface {

namespace {

// Left and right edges of the columns; rows are 13 pixels apart and share
// their edges, so the cells make one ruled table.
constexpr int kLeft[kColumns] = {8, 40, 388, 454, 530, 620};
constexpr int kRight[kColumns] = {40, 388, 454, 530, 620, 711};
constexpr int kTop = 301;
constexpr int kPitch = 13;

const gfx::Rect kCancelButton(240, 4, 320, 21);
const gfx::Rect kOkButton(340, 4, 420, 21);
const gfx::Rect kSpecialButton(590, 4, 700, 21);

}  // namespace

gfx::Rect cell_rect(int column, int row) {
    return gfx::Rect(kLeft[column], kTop - kPitch * (row + 1), kRight[column], kTop - kPitch * row);
}

gfx::Rect use_button_rect(int row) {
    const gfx::Rect c = cell_rect(kUse, row);
    return gfx::Rect(c.x1 + 8, c.y1 + 2, c.x2 - 8, c.y2 - 2);
}

gfx::Rect area_rect(int id) {
    if (id >= kAreaUse && id < kAreaCancel) return cell_rect(id / kRows, id % kRows);
    switch (id) {
    case kAreaCancel: return kCancelButton;
    case kAreaOk: return kOkButton;
    case kAreaSpecial: return kSpecialButton;
    default: return gfx::Rect();
    }
}

int column_centre(int column) { return (kLeft[column] + kRight[column]) / 2; }

void register_areas(ui::ProgramToolkit& tk) {
    ui::sbox_open(tk, kAreaCount);
    for (int id = 0; id < kAreaCount; ++id) {
        const gfx::Rect r = area_rect(id);
        ui::sbox_rect(tk, id, r.x1, r.y1, r.x2, r.y2);
    }
}

}  // namespace kadenzo::iface
