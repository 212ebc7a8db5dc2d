// Where everything sits on the interface page: the ids of its clickable areas
// (for each of the 20 rows the "Use" button, the description and the four
// setting cells; then "Cancel", "OK" and "Special...") and their rectangles.
#pragma once

#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo::iface {

inline constexpr int kRows = 20;

// Area ids, one block of 20 per column.
inline constexpr int kAreaUse = 0;
inline constexpr int kAreaDescription = kAreaUse + kRows;
inline constexpr int kAreaIrq = kAreaDescription + kRows;
inline constexpr int kAreaBase = kAreaIrq + kRows;
inline constexpr int kAreaCom = kAreaBase + kRows;
inline constexpr int kAreaLpt = kAreaCom + kRows;
inline constexpr int kAreaCancel = kAreaLpt + kRows;
inline constexpr int kAreaOk = kAreaCancel + 1;
inline constexpr int kAreaSpecial = kAreaOk + 1;
inline constexpr int kAreaCount = kAreaSpecial + 1;

// The columns of a row, in area-block order.
enum Column : int { kUse = 0, kDescription = 1, kIrq = 2, kBase = 3, kCom = 4, kLpt = 5 };
inline constexpr int kColumns = 6;

// The page's frame, its title band, the row block and the line that says why
// a driver did not open.
inline const gfx::Rect kPageFrame(0, 0, 719, 347);
inline const gfx::Rect kTitleBand(3, 327, 716, 344);
inline const gfx::Rect kRowBlock(8, 40, 711, 301);
inline const gfx::Rect kReasonLine(8, 24, 711, 38);

// A cell of a row (the whole cell; the "Use" button sits inside its cell).
gfx::Rect cell_rect(int column, int row);
gfx::Rect use_button_rect(int row);
// Any area by id.
gfx::Rect area_rect(int id);
// The x of a column's centre, for its heading.
int column_centre(int column);

// Opens the page's areas with their rectangles.
void register_areas(ui::ProgramToolkit& tk);

}  // namespace kadenzo::iface
