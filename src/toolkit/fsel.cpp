// The file selector's layout, listing and drawing.
#include "toolkit/fsel.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "toolkit/draw.h"
#include "toolkit/fsel_listing.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

// The end of a path that fits in `chars` characters, "..." marking a cut.
std::string path_tail(const std::string& path, int chars) {
    // A path that fits comes back whole; otherwise three characters go to "..." and the rest to
    // the path's end. For example, "/home/user/songs" (16 characters) with chars 10 gives "..."
    // plus its last 7, "...r/songs".
    if (static_cast<int>(path.size()) <= chars) return path;
    // With three or fewer characters there is no room for the dots, so only the path's last
    // characters are kept; a negative count keeps none.
    if (chars <= 3) return path.substr(path.size() - std::max(chars, 0));
    return "..." + path.substr(path.size() - (chars - 3));
}

std::string current_dir() {
    // The error_code overload reports failure instead of throwing, and the directory line then
    // shows no path.
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}

int chars_fitting(Toolkit& tk, int width) {
    // The width of "M" stands for the widest character, so the count errs short; a zero width
    // avoids dividing by zero and returns the width itself.
    const int w = text_width(tk, "M");
    return w > 0 ? width / w : width;
}

}  // namespace

// Row 0 is the top row and y grows upward, so each further row's baseline lies 12 lower: row 0 at
// list.y2 - 13, row 7 at list.y2 - 97.
int FselGeometry::baseline(int row) const { return (list.y2 - 13) - kFselRowHeight * row; }

gfx::Rect FselGeometry::row(int row) const {
    // The strip runs from the baseline up 11 pixels, 3 pixels in from each side of the list; a
    // descender below the baseline is not part of it.
    const int b = baseline(row);
    return gfx::Rect(list.x1 + 3, b, list.x2 - 3, b + kFselRowHeight - 1);
}

FselGeometry fsel_geometry(int x, int y) {
    FselGeometry g;
    // The list is 337 by 106 pixels, reaching down from y; the directory line sits just above it,
    // and the arrows and track stack down its right side.
    g.list = gfx::Rect(x, y - 105, x + 336, y);
    g.dir_line = gfx::Rect(x, y + 2, x + 248, y + 15);
    g.up = gfx::Rect(x + 340, y - 15, x + 360, y);
    g.track = gfx::Rect(x + 340, y - 90, x + 360, y - 15);
    g.down = gfx::Rect(x + 340, y - 105, x + 360, y - 90);
    g.scroll = gfx::Rect(x + 2, y - 105 + 4, x + 336 - 2, y - 4);
    g.name_x = x + 12;
    g.size_x = x + 124;
    g.date_x = x + 188;
    g.time_x = x + 268;
    return g;
}

gfx::Rect fsel_thumb(const Toolkit& tk) {
    const FselState& fs = tk.fsel;
    if (fs.count() <= kFselRows) return gfx::Rect().shrunk(1);  // empty
    const gfx::Rect t = fsel_geometry(fs.x, fs.y).track;
    // The thumb is 12 pixels high, and its bottom edge runs from top_low at the first entry down
    // to bottom_low at the last scroll position. With 18 entries, a track from y - 90 to y - 15
    // and first_entry 5 of at most 10, low is (y - 27) - 62 * 5 / 10 = y - 58.
    const int top_low = t.y2 - 12, bottom_low = t.y1 + 1;
    // The product goes through long long so that long listings cannot overflow int.
    const int low = top_low - static_cast<int>(static_cast<long long>(top_low - bottom_low) * fs.first_entry /
                                               (fs.count() - kFselRows));
    return gfx::Rect(t.x1 + 1, low, t.x2 - 1, low + 11);
}

int fsel_part(const Toolkit& tk, int x, int y) {
    const FselGeometry g = fsel_geometry(tk.fsel.x, tk.fsel.y);
    // Rows are tested before the list that holds them, and the thumb before its track, so the
    // inner part wins; a press in the list's margin gives FSEL_LIST.
    for (int i = 0; i < kFselRows; ++i)
        if (g.row(i).contains(x, y)) return i;
    if (g.list.contains(x, y)) return FSEL_LIST;
    if (g.up.contains(x, y)) return FSEL_UP;
    if (g.down.contains(x, y)) return FSEL_DOWN;
    const gfx::Rect thumb = fsel_thumb(tk);
    if (!thumb.empty() && thumb.contains(x, y)) return FSEL_THUMB;
    if (g.track.contains(x, y)) return FSEL_TRACK;
    if (g.dir_line.contains(x, y)) return FSEL_DIR_LINE;
    return -1;
}

void fsel_open(Toolkit& tk, int x, int y, std::span<char> name, std::string_view mask1, std::string_view mask2,
               const gfx::Rect* name_field) {
    // The selector's state lives in the toolkit, so later listing, drawing and mouse calls
    // recompute the layout from fs.x and fs.y; the name field is copied.
    FselState& fs = tk.fsel;
    fs.x = x;
    fs.y = y;
    fs.name = name;
    fs.mask1 = mask1;
    fs.mask2 = mask2;
    fs.has_name_field = name_field != nullptr;
    fs.name_field = name_field ? *name_field : gfx::Rect();
    const FselGeometry g = fsel_geometry(x, y);
    frame_box(tk, g.list, 1);
    frame_box(tk, g.up, 1);
    draw_arrow(tk, g.up, Arrow::up);
    frame_box(tk, g.down, 1);
    draw_arrow(tk, g.down, Arrow::down);
    frame_box(tk, g.track, 1);
    fsel_list(tk);
}

void fsel_list(Toolkit& tk) {
    FselState& fs = tk.fsel;
    const FselGeometry g = fsel_geometry(fs.x, fs.y);
    // A new listing always shows from its first entry.
    fs.first_entry = 0;
    // Room is left for a space on each side, since draw_field starts the text one space-width in.
    const int dir_chars = chars_fitting(tk, g.dir_line.width() - 2 * text_width(tk, " "));
    draw_field(tk, g.dir_line, path_tail(current_dir(), dir_chars));
    fsel_free(tk);
    Listing listing = read_listing(".", fs.mask1, fs.mask2, fs.max_entries);
    tick(tk);
    if (listing.status == Listing::Status::unreadable) fsel_read_failed(tk);
    if (listing.status == Listing::Status::out_of_memory) {
        fs.out_of_memory = true;
        draw_label(tk, g.list, "Out of memory.");  // the dialog stays usable for typing
        fsel_draw_thumb(tk);
        return;
    }
    fs.entries = std::move(listing.entries);
    fs.allocated = true;
    fsel_draw_rows(tk);
}

void fsel_read_failed(Toolkit& tk) {
    critical_error_handler(tk);
    // Only a word the handler left at 1 is raised to 2 for the dialog; any other value stays.
    if (tk.critical_error == 1) tk.critical_error = 2;
}

void fsel_draw_row(Toolkit& tk, int row) {
    FselState& fs = tk.fsel;
    const int e = fs.first_entry + row;
    // Rows past the end of the listing draw nothing, so callers can loop over all eight rows.
    if (row < 0 || row >= kFselRows || e < 0 || e >= fs.count()) return;
    const FselGeometry g = fsel_geometry(fs.x, fs.y);
    // One character is held back so that a name never runs up to the size column.
    const int name_chars = chars_fitting(tk, g.size_x - g.name_x) - 1;
    look_up_details(".", fs.entries[e]);  // the listing is of the working directory
    const RowText text = row_text(fs.entries[e], name_chars);
    const int y = g.baseline(row);
    draw_text(tk, g.name_x, y, text.name);
    draw_text(tk, g.size_x, y, text.size);
    draw_text(tk, g.date_x, y, text.date);
    draw_text(tk, g.time_x, y, text.time);
}

void fsel_draw_rows(Toolkit& tk) {
    const FselGeometry g = fsel_geometry(tk.fsel.x, tk.fsel.y);
    erase_inside(tk, g.list);
    if (tk.fsel.count() == 0) draw_label(tk, g.list, "No files found.");
    for (int row = 0; row < kFselRows; ++row) fsel_draw_row(tk, row);
    fsel_draw_thumb(tk);
}

// The rows' text sits between the baseline of row 7 less the descent and
// the baseline of row 0 plus the ascent; the scroll region is a little
// larger, so what a scroll moves past the rows is cleared again.
void fsel_scroll(Toolkit& tk, bool down) {
    FselState& fs = tk.fsel;
    const FselGeometry g = fsel_geometry(fs.x, fs.y);
    // The entry index changes before the redraw, so the row drawn below is the one that has just
    // scrolled into view.
    fs.first_entry += down ? 1 : -1;
    scroll_area(tk, g.scroll, 0, down ? kFselRowHeight : -kFselRowHeight);
    // The UI font is selected first so that the ascent and descent measured next belong to the
    // rows' text.
    if (tk.ui_font) tk.kit.set_font(tk.ui_font);
    const int ascent = tk.kit.font_ascent(), descent = tk.kit.font_descent();
    const gfx::Rect in = g.list.inside();
    const int rows_bottom = g.baseline(kFselRows - 1) - descent;
    const int rows_top = g.baseline(0) + ascent - 1;
    if (rows_bottom > in.y1) erase_box(tk, gfx::Rect(in.x1, in.y1, in.x2, rows_bottom - 1));
    if (rows_top < in.y2) erase_box(tk, gfx::Rect(in.x1, rows_top + 1, in.x2, in.y2));
    // The new row's cell, which the uncovered strip may not cover whole; the
    // rows the cell shares with its neighbour's cell (they are 12 apart) keep
    // the neighbour's ink.
    const int row = down ? kFselRows - 1 : 0;
    const int b = g.baseline(row);
    // Cells overlap when ascent plus descent exceeds the row height. With ascent 10 and descent 4,
    // shared is 2, and scrolling down erases row 7 only up to b + 7, keeping row 6's descenders.
    const int shared = std::max(ascent + descent - kFselRowHeight, 0);
    const int bottom = b - descent + (down ? 0 : shared), top = b + ascent - 1 - (down ? shared : 0);
    erase_box(tk, gfx::Rect(in.x1, std::max<int>(bottom, in.y1), in.x2, std::min<int>(top, in.y2)));
    fsel_draw_row(tk, row);
    fsel_draw_thumb(tk);
}

void fsel_draw_thumb(Toolkit& tk) {
    const gfx::Rect track = fsel_geometry(tk.fsel.x, tk.fsel.y).track;
    const gfx::Rect thumb = fsel_thumb(tk);
    if (thumb.empty()) {
        erase_inside(tk, track);
        return;
    }
    // Fill pattern 4 marks the track; the thumb is then blanked and framed on top of it.
    fill_inside(tk, track, 4);
    erase_box(tk, thumb);
    frame_box(tk, thumb, 1);
}

bool fsel_add_extension(Toolkit& tk, std::span<char> name, std::string_view extension, const gfx::Rect* field) {
    const std::size_t len = ::strnlen(name.data(), name.size());
    const std::string_view text(name.data(), len);
    const std::size_t last_part = text.rfind('/');
    const std::string_view base = last_part == std::string_view::npos ? text : text.substr(last_part + 1);
    // Only the part after the last "/" is checked, so a dot in a directory name does not count.
    if (base.find('.') != std::string_view::npos) return true;
    // The 1 is for the terminating zero.
    if (len + extension.size() + 1 > name.size()) return false;
    std::copy(extension.begin(), extension.end(), name.begin() + static_cast<std::ptrdiff_t>(len));
    name[len + extension.size()] = '\0';
    if (field) draw_field(tk, *field, std::string_view(name.data(), len + extension.size()));
    return true;
}

void fsel_free(Toolkit& tk) {
    FselState& fs = tk.fsel;
    // The listing and both flags are cleared together, so the next listing starts with no entries
    // and no out-of-memory state.
    fs.entries = {};
    fs.allocated = false;
    fs.out_of_memory = false;
}

}  // namespace kadenzo::ui
