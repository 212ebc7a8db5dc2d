// Drawing the score page: the grid with its marks (in device pixels), the
// number row, the scroll bars and their thumbs, the name column, the tempo
// box, the "Play" button and the play marker; scrolling the picture. Every
// step polls the playback tick first.
#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/patterns.h"
#include "dialogs/settings/settings_dialogs.h"
#include "engine/transport.h"
#include "pages/score/score_page.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"

namespace kadenzo {

namespace {

// The marker's size is in device pixels, like the grid it is centred on.
constexpr int kMarkerWidth = 8;  // device pixels
constexpr int kMarkerHeight = 6;

// The four kinds of pattern the marks tell apart: drawn notes only, notes
// and auto fill, auto fill only, empty.
int pattern_type(const Pattern& p) {
    // Example: a pattern with no notes but one line whose fill_percent is 10 is type 2; the type
    // indexes type_color and type_pattern in the settings.
    const bool notes = p.note_count > 0;
    const bool fill = std::any_of(p.lines.begin(), p.lines.end(), [](const PatternLine& l) { return l.fill_percent > 0; });
    if (notes) return fill ? 1 : 0;
    return fill ? 2 : 3;
}

// The parts a redraw rectangle can meet, with the flag that draws each.
struct Part {
    // The negative ids stand for parts that have no area in sbox and are tested by hand in
    // frames_meeting.
    int area;  // -1: the menu bar, -2: the tempo box, -3: the name column
    int flag;
};
// All six arrow and track areas share kRedrawThumbs, so a rectangle touching any of them redraws
// both bars.
constexpr Part kParts[] = {
    {-1, kRedrawMenuBar},        {kScorePlay, kRedrawPlayLabel},
    {-2, kRedrawTempo},          {-3, kRedrawNames},
    {kScoreLeftArrow, kRedrawThumbs}, {kScoreRightArrow, kRedrawThumbs},
    {kScoreHTrack, kRedrawThumbs},    {kScoreUpArrow, kRedrawThumbs},
    {kScoreDownArrow, kRedrawThumbs}, {kScoreVTrack, kRedrawThumbs},
    {kScoreGrid, kRedrawScoreGrid},   {kScoreNumberRow, kRedrawNumbers},
};

}  // namespace

void ScorePage::redraw(const gfx::Rect* rect, int flags) {
    // Each drawing step ticks first, so playback keeps time while the page draws.
    ui::tick(tk_);
    // A full redraw with no rectangle becomes one over the whole screen, so it also takes the
    // erase and frame pass below.
    if (flags == kRedrawAll && !rect) {
        const gfx::Rect screen = gfx::full_screen();
        redraw(&screen, kRedrawAll);
        return;
    }
    if (rect) {
        // The rectangle is erased to the unused colour, and every part it met is added to the
        // flags so it is drawn again.
        ui::paint_device(tk_.kit, tk_.kit.to_device(*rect), ctx().settings.color_unused);
        flags |= frames_meeting(*rect);
        // The marker is put back only when the erased area met its strip and the marker is
        // currently drawn on this page.
        if (overlaps(*rect, tk_.sbox.br[kScoreMarkerStrip]) && pb_.marker_drawn.page == PageId::score)
            draw_marker_at(pb_.marker_drawn.position, true);
    }
    draw_parts(flags);
    ui::present(tk_);
}

// Frames of the parts that meet r drawn again; the flags that fill them.
int ScorePage::frames_meeting(const gfx::Rect& r) {
    int flags = 0;
    for (const Part& part : kParts) {
        ui::tick(tk_);
        if (part.area == -1) {
            if (overlaps(r, tk_.mbar.bar)) flags |= part.flag;
        } else if (part.area == -2) {
            if (overlaps(r, kScoreTempoBox) || overlaps(r, kLinkPeersBox)) flags |= part.flag;
        } else if (part.area == -3) {
            // The name column runs from x 4 to just left of the grid area, over the grid's height.
            const gfx::Rect column(4, grid_area_.y1, grid_area_.x1 - 1, grid_area_.y2);
            if (overlaps(r, column)) flags |= part.flag;
        } else if (overlaps(r, tk_.sbox.br[part.area])) {
            flags |= part.flag;
        }
    }
    // When any bar part was met, the arrows and track frames are drawn here; the thumbs themselves
    // come later through the flags.
    if (flags & kRedrawThumbs) draw_scroll_bars();
    return flags;
}

void ScorePage::draw_parts(int flags) {
    if (flags & kRedrawMenuBar) ui::mbar_draw(tk_);
    // The Play button is drawn again with the menu bar as well as on its own flag.
    if (flags & (kRedrawMenuBar | kRedrawPlayLabel)) draw_play_button();
    if (flags & kRedrawTempo) draw_tempo_box();
    if (flags & kRedrawNames) draw_names();
    if (flags & kRedrawScoreGrid) {
        grid_draw();
        // grid_draw already draws the number row and both thumbs, so those flags are not acted on
        // again.
        return;  // the grid brings its numbers and thumbs along
    }
    if (flags & kRedrawNumbers) number_row();
    if (flags & kRedrawThumbs) {
        hthumb();
        vthumb();
    }
}

void ScorePage::draw_scroll_bars() {
    static constexpr struct {
        int area;
        ui::Arrow arrow;
    } kArrows[] = {{kScoreLeftArrow, ui::Arrow::left}, {kScoreRightArrow, ui::Arrow::right},
                   {kScoreUpArrow, ui::Arrow::up}, {kScoreDownArrow, ui::Arrow::down}};
    // Arrow boxes are erased, framed and given their arrow; the tracks are only framed here, their
    // inside being filled by hthumb and vthumb.
    for (const auto& a : kArrows) {
        const gfx::Rect r = tk_.sbox.br[a.area];
        ui::erase_box(tk_, r);
        ui::frame_box(tk_, r, 1);
        ui::draw_arrow(tk_, r, a.arrow);
    }
    ui::frame_box(tk_, tk_.sbox.br[kScoreHTrack], 1);
    ui::frame_box(tk_, tk_.sbox.br[kScoreVTrack], 1);
}

// The row (0..22) where the mark of the measure in `column` belongs, -1 when
// the measure is empty or its pattern is not among the rows shown.
int ScorePage::mark_row(int column) const {
    const Score& score = ctx().score;
    // Example: first_measure 10 and column 3 give measure 13; if pat[13] is 7 and first_row is 5,
    // the mark goes in row 2.
    const int m = score.first_measure + column;
    if (m < 0 || m >= kMeasureSlots) return -1;
    const int row = score.pat[m] - score.first_row;
    // Negative entries are empty measures; patterns above or below the shown rows also give -1.
    return score.pat[m] >= 0 && row >= 0 && row < kScoreRows ? row : -1;
}

void ScorePage::column_mark(int column) {
    const int row = mark_row(column);
    if (row < 0) return;
    ui::tick(tk_);
    const Settings& s = ctx().settings;
    const int k = pattern_type(ctx().patterns[ctx().score.pat[ctx().score.first_measure + column]]);
    gfx::Kit& kit = tk_.kit;
    const gfx::DeviceRect box = grid_.mark(column, row);
    // The mark is filled with its type's colour and fill pattern over the background, then framed
    // solid.
    ui::paint_device(kit, box, s.type_color[k], s.type_pattern[k], tk_.color_background);
    kit.set_pen(tk_.color_foreground);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.frame_device(box);
}

void ScorePage::column_unmark(int column) {
    const int row = mark_row(column);
    if (row < 0) return;
    ui::tick(tk_);
    // Unmarking paints the mark box with the background colour only; the grid lines are not
    // touched.
    ui::paint_device(tk_.kit, grid_.mark(column, row), tk_.color_background);
}

void ScorePage::grid_draw() {
    ui::tick(tk_);
    // The whole grid is cleared first, then every column and row boundary, each column's mark, the
    // numbers and both thumbs are drawn.
    ui::paint_device(tk_.kit, grid_.device(), tk_.color_background);
    draw_grid_lines(0, kScoreColumns, 0, kScoreRows);
    for (int i = 0; i < kScoreColumns; ++i) column_mark(i);
    number_row();
    hthumb();
    vthumb();
}

// The lines of columns first..last and rows top..bottom (boundary indices).
void ScorePage::draw_grid_lines(int first, int last, int top, int bottom) {
    ui::tick(tk_);
    gfx::Kit& kit = tk_.kit;
    kit.set_pen(tk_.color_foreground);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
    // Both ranges include their end boundary, so grid_.x and grid_.y are read up to index last and
    // bottom.
    for (int r = top; r <= bottom; ++r) kit.line_device(grid_.x[first], grid_.y[r], grid_.x[last], grid_.y[r]);
    for (int i = first; i <= last; ++i) kit.line_device(grid_.x[i], grid_.y[top], grid_.x[i], grid_.y[bottom]);
}

void ScorePage::number_row() {
    ui::tick(tk_);
    const gfx::Rect row = tk_.sbox.br[kScoreNumberRow];
    // The number row's background is painted from the row's left edge to the right edge of the
    // logical screen before the labels go on.
    ui::paint_device(tk_.kit, tk_.kit.to_device(gfx::Rect(row.x1, row.y1, gfx::LOGICAL_WIDTH - 1, row.y2)),
                 ctx().settings.color_unused);
    const Score& score = ctx().score;
    // The interval is kept at least 1 so the modulo never divides by zero; with 4, measures 0, 4,
    // 8 are labelled 1, 5, 9.
    const int interval = std::max<int>(1, score.number_interval);
    for (int i = 0; i < kScoreColumns; ++i) {
        const int m = score.first_measure + i;
        if (m % interval != 0) continue;
        ui::draw_text(tk_, tk_.kit.to_logical_x(grid_.x[i]) + 1, grid_area_.y2 + 2, std::to_string(m + 1));
    }
}

void ScorePage::hthumb() {
    ui::tick(tk_);
    const gfx::Rect track = tk_.sbox.br[kScoreHTrack];
    const Score& score = ctx().score;
    if (score.measure_count <= kScoreColumns) {
        ui::erase_inside(tk_, track);
        // When every measure fits, the thumb's area is moved to -2 so score_hit cannot find it.
        ui::sbox_rect(tk_, kScoreHThumb, -2, -2, -2, -2);  // no thumb to click
        return;
    }
    ui::fill_inside(tk_, track, 4);
    const gfx::Rect thumb = hthumb_rect(track, score.first_measure, score.measure_count);
    ui::sbox_rect(tk_, kScoreHThumb, thumb.x1, thumb.y1, thumb.x2, thumb.y2);
    ui::erase_box(tk_, thumb);
    ui::frame_box(tk_, thumb, 1);
    // The thumb is labelled with the first shown measure counted from 1.
    ui::draw_label(tk_, thumb, std::to_string(score.first_measure + 1));
}

void ScorePage::vthumb() {
    ui::tick(tk_);
    const gfx::Rect track = tk_.sbox.br[kScoreVTrack];
    ui::fill_inside(tk_, track, 4);
    const gfx::Rect thumb = vthumb_rect(track, ctx().score.first_row);
    ui::sbox_rect(tk_, kScoreVThumb, thumb.x1, thumb.y1, thumb.x2, thumb.y2);
    ui::erase_box(tk_, thumb);
    ui::frame_box(tk_, thumb, 1);
}

void ScorePage::hscroll(int d) {
    if (d == 0) return;
    // A shift of a whole width or more leaves nothing to reuse, so the grid is drawn afresh.
    if (d >= kScoreColumns || d <= -kScoreColumns) {
        grid_draw();
        return;
    }
    ui::tick(tk_);
    gfx::Kit& kit = tk_.kit;
    const gfx::Rect row = tk_.sbox.br[kScoreNumberRow];
    ui::paint_device(kit, kit.to_device(gfx::Rect(row.x1, row.y1, gfx::LOGICAL_WIDTH - 1, row.y2)),
                 ctx().settings.color_unused);
    const gfx::DeviceRect clip = kit.clip_device();
    kit.set_clip_device(grid_.device());
    kit.set_back(tk_.color_background);
    // The clip is narrowed to the grid during the scroll and restored afterwards; d column widths
    // move the picture right for d > 0.
    kit.scroll_device(grid_.device(), d * grid_.column_width, 0);
    kit.set_clip_device(clip);
    // The columns that came into sight: their lines and marks.
    const int first = d > 0 ? 0 : kScoreColumns + d;
    const int last = d > 0 ? d : kScoreColumns;
    draw_grid_lines(first, last, 0, kScoreRows);
    for (int i = first; i < last; ++i) column_mark(i);
    hthumb();
    // The number row was erased above, so it is drawn in full after the thumb.
    number_row();
}

void ScorePage::vscroll(int d) {
    if (d == 0) return;
    if (d >= kScoreRows || d <= -kScoreRows) {
        grid_draw();
        return;
    }
    ui::tick(tk_);
    gfx::Kit& kit = tk_.kit;
    const gfx::DeviceRect clip = kit.clip_device();
    kit.set_clip_device(grid_.device());
    kit.set_back(tk_.color_background);
    // The offset is -d row heights, so d > 0 moves the picture up.
    kit.scroll_device(grid_.device(), 0, -d * grid_.row_height);
    kit.set_clip_device(clip);
    // The rows that came into sight, and the marks that belong in them.
    const int top = d > 0 ? kScoreRows - d : 0;
    const int bottom = d > 0 ? kScoreRows : -d;
    draw_grid_lines(0, kScoreColumns, top, bottom);
    for (int i = 0; i < kScoreColumns; ++i) {
        const int r = mark_row(i);
        // Only marks that fall in the new rows are drawn; the others moved with the picture.
        if (r >= top && r < bottom) column_mark(i);
    }
    vthumb();
}

void ScorePage::draw_names() {
    for (int r = 0; r < kScoreRows; ++r) draw_name(r);
}

void ScorePage::draw_name(int row, bool highlighted) {
    const int p = ctx().score.first_row + row;
    // Rows past the last pattern are left undrawn.
    if (p < 0 || p >= kPatternCount) return;
    const gfx::Rect cell = tk_.sbox.br[kScoreNameCell + row];
    const auto& name = ctx().patterns[p].name;
    // The name ends at its first NUL within the array and is cut to kScoreNameChars characters.
    const std::size_t length = std::min<std::size_t>(kScoreNameChars, strnlen(name.data(), name.size()));
    ui::frame_box(tk_, cell, 1);
    ui::draw_field(tk_, cell, std::string_view(name.data(), length));
    // The highlight inverts the cell after the name is drawn.
    if (highlighted) ui::invert_inside(tk_, cell);
}

void ScorePage::draw_tempo_box() {
    ui::erase_box(tk_, kScoreTempoBox);
    ui::frame_box(tk_, kScoreTempoBox, 2);
    ui::draw_text(tk_, 672, 177, "Tempo");
    draw_tempo_control();
}

void ScorePage::draw_tempo_control() {
    // Also reached through the transport's view callback, so nothing is drawn while another page
    // is current.
    if (ctx().settings.current_page != PageId::score) return;
    draw_link_peers(tk_, pb_, ctx().settings.color_unused);
    tempo_.draw();
}

void ScorePage::draw_play_button() {
    const gfx::Rect r = tk_.sbox.br[kScorePlay];
    ui::erase_box(tk_, r);
    ui::frame_box(tk_, r, 1);
    ui::draw_label(tk_, r, "Play");
    // The button is greyed whenever driver_ready is anything but 1.
    if (ctx().drv.driver_ready != 1) ui::grey_inside(tk_, r);
}

void ScorePage::press_play() {
    // Reached through the transport's view callback, hence the page check.
    if (ctx().settings.current_page != PageId::score) return;
    // Shown pressed for a moment while playback goes on.
    ui::flash_pressed(tk_, tk_.sbox.br[kScorePlay], 60);
}

// The play marker: a filled block at the centre of the column's strip cell.
void ScorePage::draw_marker_at(int column, bool draw) {
    // Columns outside the view and calls while another page is current draw nothing.
    if (column < 0 || column >= kScoreColumns || ctx().settings.current_page != PageId::score) return;
    gfx::Kit& kit = tk_.kit;
    const gfx::DeviceRect cell = kit.to_device(tk_.sbox.br[kScoreMarkerCell + column]);
    // Example: a strip cell 10 pixels high gives top = y1 + 2, and the 8 by 6 box spans cx - 4 to
    // cx + 3 across the column's centre.
    const int cx = (grid_.x[column] + grid_.x[column + 1]) / 2;
    const int top = cell.y1 + (cell.height() - kMarkerHeight) / 2;
    const gfx::DeviceRect box{cx - kMarkerWidth / 2, top, cx - kMarkerWidth / 2 + kMarkerWidth - 1, top + kMarkerHeight - 1};
    ui::paint_device(kit, box, draw ? tk_.color_foreground : ctx().settings.color_unused);
}

// Inverting twice restores the area, which is how callers end a flash.
void ScorePage::highlight(int area) { ui::invert_inside(tk_, tk_.sbox.br[area]); }

}  // namespace kadenzo
