// Where everything sits on the librarian: two lists of 23 rows (the
// document's patterns on the left, the viewed file's on the right), each
// with its number and name cells, its arrows and its scroll track, and the
// tempo box. The ids are those of the page's 98 clickable areas.
#pragma once

#include "gfx/kit.h"
#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pages {

inline constexpr int kLibraryAreaCount = 98;
inline constexpr int kLibraryRows = 23;
// The highest top-row position of a list: 50 patterns, 23 rows shown.
inline constexpr int kLibraryLastFirst = 27;
// Rows are this far apart (the first row's height); their frames touch.
inline constexpr int kLibraryRowHeight = 13;

// The two lists.
enum LibraryList : int { kDocumentList = 0, kViewedList = 1 };

// Area ids.
inline constexpr int kAreaDocNumber = 0;    // 0..22
inline constexpr int kAreaViewNumber = 23;  // 23..45
inline constexpr int kAreaDocName = 46;     // 46..68
inline constexpr int kAreaViewName = 69;    // 69..91
inline constexpr int kAreaDocUp = 92;
inline constexpr int kAreaDocDown = 93;
inline constexpr int kAreaViewUp = 94;
inline constexpr int kAreaViewDown = 95;
inline constexpr int kAreaLibTempoNumber = 96;
inline constexpr int kAreaLibTempoSlider = 97;

inline const gfx::Rect kLibraryTempoBox(668, 20, 715, 190);

// The cells of a row of a list.
gfx::Rect number_cell(int list, int row);
gfx::Rect name_cell(int list, int row);
// Arrows and tracks of a list.
gfx::Rect up_arrow(int list);
gfx::Rect down_arrow(int list);
gfx::Rect scroll_track(int list);
// Numbers and names of all 23 rows together: what a one-row scroll moves.
gfx::Rect list_picture(int list);
// How far apart the rows lie on the device, when every row lies that far
// from the next (then a one-row scroll moves the picture by it); 0 when the
// device's scale spaces them unevenly.
int row_step_device(const gfx::Kit& kit);
// The thumb of a list whose top row shows pattern `first`.
gfx::Rect list_thumb(int list, int first);
// Any area's rectangle by id.
gfx::Rect library_area(int id);

// Opens the page's 98 areas.
void register_library_areas(ui::ProgramToolkit& tk);

}  // namespace kadenzo::pages
