// The file selector: the scrolling list of the current directory inside the
// load and save dialogs. It lists the files matching one or two masks, then
// the subdirectories; the user scrolls, changes directory and picks a file,
// whose name goes into the dialog's name buffer. The working directory a
// user changes to stays current after the dialog closes.
#pragma once

#include <span>
#include <string_view>

#include "gfx/rect.h"
#include "toolkit/toolkit.h"

namespace kadenzo::ui {

inline constexpr int kFselRows = 8;
inline constexpr int kFselRowHeight = 12;

// Where the parts of a selector at (x, y) lie (the top-left corner of its
// list box; y up).
struct FselGeometry {
    gfx::Rect list, dir_line, up, track, down, scroll;
    int name_x, size_x, date_x, time_x;
    int baseline(int row) const;    // of row 0..7
    gfx::Rect row(int row) const;   // the row's clickable strip
};
FselGeometry fsel_geometry(int x, int y);

// The parts a press can start on: rows 0..7, then these; -1 for none.
enum FselPart { FSEL_LIST = 8, FSEL_UP = 9, FSEL_DOWN = 10, FSEL_TRACK = 11, FSEL_THUMB = 12, FSEL_DIR_LINE = 13 };
int fsel_part(const Toolkit& tk, int x, int y);
// The thumb's rectangle (empty with 8 entries or fewer).
gfx::Rect fsel_thumb(const Toolkit& tk);

// Lays out and draws the selector at (x, y) and lists the current directory.
// name is the dialog's name buffer (picks are copied into it, with its zero);
// mask2 may be empty; name_field (or null) is where the dialog shows the name.
void fsel_open(Toolkit& tk, int x, int y, std::span<char> name, std::string_view mask1, std::string_view mask2,
               const gfx::Rect* name_field);
// Reads the current directory into a new listing and shows it from the top.
// A directory that cannot be read sets the critical-error word to 2.
void fsel_list(Toolkit& tk);
// Handles one left press on the selector until the button is released:
// scrolling, changing directory, picking a file; confirm becomes 1 when the
// file picked already is clicked again. Returns 4 when the press started
// outside the selector (the dialog checks its own buttons), else -1.
int fsel_mouse(Toolkit& tk, int& confirm);
// Appends the extension (with its dot) when the name's last part has no ".",
// and shows the name in the field (when not null). False, the name kept, when
// the longer name would not fit its buffer.
bool fsel_add_extension(Toolkit& tk, std::span<char> name, std::string_view extension, const gfx::Rect* field);
void fsel_free(Toolkit& tk);

// Drawing steps the mouse handler shares.
void fsel_draw_row(Toolkit& tk, int row);
void fsel_draw_rows(Toolkit& tk);   // erases the list, then the rows or "No files found."
void fsel_draw_thumb(Toolkit& tk);
// A directory that could not be read: recorded (1), then reported (2) for
// the dialog, which shows message 9 and resets the word.
void fsel_read_failed(Toolkit& tk);
// Moves the list one entry down (or up): the picture moves a row with the
// kit's rectangle scroll and the row that came into view is drawn.
void fsel_scroll(Toolkit& tk, bool down);

}  // namespace kadenzo::ui
