// Drawing the pattern page: panels, pattern buttons, loudness palette, tempo
// control, name box, the grid with its notes (in device pixels), the line
// column and the bouncing ball. Every step polls the playback tick first.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/patterns.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "pages/pattern/pattern_page.h"
#include "pages/pattern/pattern_page_layout.h"
#include "dialogs/settings/settings_dialogs.h"
#include "engine/transport.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::pattern {

namespace {

// The loudness marker: a right-pointing triangle in the screen font.
constexpr char kMarkerChar = 16;
// The ball is a square of this many device pixels, rounded with a corner radius of kBallSize / 2
// (3) so it reads as a disc; draw_ball spans it from centre - 3 to centre + 3.
constexpr int kBallSize = 7;  // device pixels
constexpr int kPlayPressedMs = 60;  // how long "Play" shows pressed

std::string number_text(int n) { return std::to_string(n); }

// The name array need not end in a terminator: strnlen stops at the array's size, so a name
// filling the whole array is taken in full and a shorter one ends at its first zero byte.
std::string line_name(const PatternLine& line) {
    return std::string(line.name.data(), strnlen(line.name.data(), line.name.size()));
}

}  // namespace

// With a rect, only that part is cleared to the unused colour and redrawn panel by panel under a
// clip. Any remaining flags then redraw whole parts unclipped, and one present at the end shows
// both.
void PatternPage::redraw(const gfx::Rect* rect, int flags) {
    if (rect) {
        tk_.kit.set_clip(*rect);
        ui::paint_logical(tk_.kit, *rect, ctx().settings.color_unused);
        draw_panels(rect);
        tk_.kit.reset_clip();
        // The clipped panel pass has already redrawn everything in rect, so a plain kRedrawAll
        // would only repaint the whole screen again.
        if (flags == kRedrawAll) flags = 0;
    }
    if (flags != 0) draw_screen(nullptr, flags);
    ui::present(tk_);
}

// Only flags exactly equal to kRedrawAll take the full-screen path; any other value is tested bit
// by bit, so several parts can be asked for at once. The rect argument is not used.
void PatternPage::draw_screen(const gfx::Rect*, int flags) {
    if (flags == kRedrawAll) {
        ui::tick(tk_);
        ui::paint_logical(tk_.kit, gfx::full_screen(), ctx().settings.color_unused);
        const gfx::Rect screen = gfx::full_screen();
        draw_panels(&screen);
        return;
    }
    if (flags & kRedrawMenuBar) {
        // The Play label is drawn right after the menu bar in every path of this file that draws
        // the bar.
        ui::mbar_draw(tk_);
        draw_play_label();
    }
    if (flags & kRedrawLineColumn) draw_line_column();
    if (flags & kRedrawSwatches) draw_swatches();
    if (flags & kRedrawTempo) draw_tempo_control();
    if (flags & kRedrawGrid) draw_grid();
    if (flags & kRedrawNames) draw_name_box();
    if (flags & kRedrawPlayLabel) draw_play_label();
}

// Everything that meets `area`, drawn over a background already laid.
void PatternPage::draw_panels(const gfx::Rect* area) {
    // area must not be null. Each panel is erased and given a 2-pixel frame only when it meets
    // area, so a small damaged rectangle redraws only the panels it touches.
    const gfx::Rect& a = *area;
    if (overlaps(a, tk_.mbar.bar) || overlaps(a, fixed_area(kAreaPlay))) {
        ui::mbar_draw(tk_);
        draw_play_label();
    }
    if (overlaps(a, kPatternPanel)) {
        ui::erase_box(tk_, kPatternPanel);
        ui::frame_box(tk_, kPatternPanel, 2);
        ui::draw_text(tk_, 588, 332, "Pattern");
        ui::draw_text(tk_, 597, 164, "Copy to");
        draw_pattern_buttons();
        draw_copy_field();
    }
    if (overlaps(a, kLoudnessPanel)) {
        ui::erase_box(tk_, kLoudnessPanel);
        ui::frame_box(tk_, kLoudnessPanel, 2);
        ui::draw_text(tk_, 589, 143, "Loudness");
        draw_loudness_marker();
        draw_swatches();
    }
    if (overlaps(a, kTempoPanel)) {
        ui::erase_box(tk_, kTempoPanel);
        ui::frame_box(tk_, kTempoPanel, 2);
        ui::draw_text(tk_, 667, 143, "Tempo");
        draw_tempo_control();
    }
    if (overlaps(a, fixed_area(kAreaNameShadow)) || overlaps(a, fixed_area(kAreaNameBox))) draw_name_box();
    // draw_tempo_control already draws the link peers, so they are drawn here only when the tempo
    // panel was not redrawn, which keeps them from being drawn twice.
    if (overlaps(a, kLinkPeersBox) && !overlaps(a, kTempoPanel)) draw_link_peers(tk_, pb_, ctx().settings.color_unused);
    if (overlaps(a, kGridArea)) draw_grid();
    if (overlaps(a, kLineColumn)) draw_line_column();
    // The ball is put back at the spot last drawn, and only when that spot belongs to this page.
    if (overlaps(a, fixed_area(kAreaBallStrip)) && pb_.marker_drawn.page == PageId::pattern) draw_ball(pb_.marker_drawn, true);
}

// Indexes outside 0..kPatternCount-1, or a call while another page is showing, draw nothing. A
// queued button gets a 2-pixel frame, a label inset one more pixel and a grey fill 2 pixels in;
// the current one is inverted. Labels count from 1, so button 0 reads "1".
void PatternPage::draw_pattern_button(int i, PatternButtonLook look) {
    if (i < 0 || i >= kPatternCount || ctx().settings.current_page != PageId::pattern) return;
    const gfx::Rect r = pattern_button_rect(i);
    ui::erase_box(tk_, r);
    ui::frame_box(tk_, r, look == PatternButtonLook::queued ? 2 : 1);
    ui::draw_label(tk_, r.inside().shrunk(look == PatternButtonLook::queued ? 1 : 0), number_text(i + 1));
    if (look == PatternButtonLook::current) ui::invert_inside(tk_, r);
    if (look == PatternButtonLook::queued) ui::grey_inside(tk_, r.shrunk(2));
}

void PatternPage::draw_pattern_buttons() {
    const PlayState& play = ctx().play;
    for (int i = 0; i < kPatternCount; ++i) {
        PatternButtonLook look = PatternButtonLook::normal;
        // The current pattern wins over a queued one; the queued look shows only while
        // play_display has kDisplayQueued set.
        if (i == ctx().settings.current_pattern) look = PatternButtonLook::current;
        else if ((play.play_display & kDisplayQueued) && i == play.queued_pattern) look = PatternButtonLook::queued;
        draw_pattern_button(i, look);
    }
}

// The field is left empty: click_copy_to types into it only while asking for a number and calls
// this again to clear it.
void PatternPage::draw_copy_field() {
    const gfx::Rect r = fixed_area(kAreaCopyTo);
    ui::erase_box(tk_, r);
    ui::frame_box(tk_, r, 1);
}

void PatternPage::draw_loudness_marker() {
    for (int k = 0; k < kLoudnessSteps; ++k) {
        const gfx::Rect r = marker_rect(k);
        ui::erase_box(tk_, r);
        // Only the selected step gets the marker character; an index outside 0..kLoudnessSteps-1
        // leaves every cell blank.
        if (k == ctx().settings.loudness_index) ui::draw_label(tk_, r, std::string(1, kMarkerChar));
    }
}

void PatternPage::draw_swatches() {
    const Settings& s = ctx().settings;
    for (int k = 0; k < kLoudnessSteps; ++k) ui::paint_box(tk_, swatch_rect(k), s.loudness_pattern[k], s.loudness_color[k]);
}

void PatternPage::draw_tempo_control() {
    if (ctx().settings.current_page != PageId::pattern) return;
    // The link peers are drawn before the control, and nothing at all is drawn while another page
    // is current.
    draw_link_peers(tk_, pb_, ctx().settings.color_unused);
    tempo_.draw();
}

void PatternPage::draw_play_label() {
    const gfx::Rect r = fixed_area(kAreaPlay);
    ui::erase_box(tk_, r);
    ui::frame_box(tk_, r, 1);
    ui::draw_label(tk_, r.inside(), "Play");
    // Greyed out whenever driver_ready is not exactly 1, the same test audition makes before
    // sounding a line.
    if (ctx().drv.driver_ready != 1) ui::grey_inside(tk_, r);
}

void PatternPage::press_play() {
    if (ctx().settings.current_page != PageId::pattern) return;
    ui::flash_pressed(tk_, fixed_area(kAreaPlay), kPlayPressedMs);
}

void PatternPage::draw_name_box() {
    const gfx::Rect shadow = fixed_area(kAreaNameShadow), box = fixed_area(kAreaNameBox);
    // The shadow is painted first and the box over it. The shadow reaches 3 pixels past the box's
    // right edge and 2 below its lower y bound, and that part stays visible.
    ui::paint_logical(tk_.kit, shadow, tk_.color_foreground);
    ui::erase_box(tk_, box);
    ui::frame_box(tk_, box, 1);
    const auto& name = current().name;
    ui::draw_field(tk_, box.inside(), std::string_view(name.data(), strnlen(name.data(), name.size())));
}

// grid_ is recomputed from the current pattern before anything else, because draw_note,
// erase_cells, draw_ball and the pointer's cell lookups all read it. The grid area is then
// painted, the lines drawn, and each note of the current pattern drawn over them.
void PatternPage::draw_grid() {
    ui::tick(tk_);
    grid_ = grid_geometry(tk_.kit, current());
    gfx::Kit& kit = tk_.kit;
    const gfx::DeviceRect area = kit.to_device(kGridArea);
    // grid_.x holds column_count + 1 vertical line positions, so this is the x of the last
    // column's closing line.
    const int right = grid_.x[grid_.column_count];
    ui::paint_device(kit, {area.x1, area.y1, right, area.y2}, tk_.color_background);
    // The unused colour starts one pixel past that line so it does not cover it; when the columns
    // fill the whole area, nothing is painted here.
    if (right < area.x2) ui::paint_device(kit, {right + 1, area.y1, area.x2, area.y2}, ctx().settings.color_unused);
    draw_grid_lines(0, grid_.column_count, 0, kLineCount);
    const Context& c = ctx();
    const int p = c.settings.current_pattern;
    const int count = c.patterns[p].note_count;
    for (int i = 0; i < count; ++i) {
        const Note& n = note_at(tk_.ctx, p, i);
        draw_note(n.line, n.start, n.length, n.loudness);
    }
}

// Grid lines of columns first..last and rows top_row..bottom_row.
void PatternPage::draw_grid_lines(int first, int last, int top_row, int bottom_row) {
    // Both ranges are inclusive line indexes: rows top_row..bottom_row give bottom_row - top_row +
    // 1 horizontal lines, e.g. 2 for erase_cells' single row. The pen, pattern and transfer mode
    // are set each time because other drawing leaves them changed.
    gfx::Kit& kit = tk_.kit;
    ui::tick(tk_);
    kit.set_pen(tk_.color_foreground);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
    const int x1 = grid_.x[first], x2 = grid_.x[last];
    for (int r = top_row; r <= bottom_row; ++r) kit.line_device(x1, grid_.y[r], x2, grid_.y[r]);
    const int y1 = grid_.y[top_row], y2 = grid_.y[bottom_row];
    for (int i = first; i <= last; ++i) {
        kit.line_device(grid_.x[i], y1, grid_.x[i], y2);
        // A beat boundary also gets lines at x - 1 and x + 1, making a 3-pixel line, which is why
        // draw_note keeps one more pixel away from such columns.
        if (grid_.beat_boundary(i)) {
            kit.line_device(grid_.x[i] - 1, y1, grid_.x[i] - 1, y2);
            kit.line_device(grid_.x[i] + 1, y1, grid_.x[i] + 1, y2);
        }
    }
}

void PatternPage::draw_note(int line, int start, int length, int loudness) {
    // A bad line, a start off the grid or a length under 1 draws nothing.
    if (line < 0 || line >= kLineCount || start < 0 || length < 1 || start >= grid_.column_count) return;
    ui::tick(tk_);
    // A note that reaches past the measure's end (from a file) shows up to it.
    const int end = std::min(start + length, grid_.column_count);
    // The note keeps 2 pixels clear of thin lines and 3 of thick ones. For example, a start at x =
    // 100 on a beat boundary gives left = 103, and an end at x = 130 not on one gives right = 128.
    const int left = grid_.x[start] + 2 + (grid_.beat_boundary(start) ? 1 : 0);
    const int right = grid_.x[end] - 2 - (grid_.beat_boundary(end) ? 1 : 0);
    const gfx::DeviceRect box{left, grid_.y[line] + 2, right, grid_.y[line + 1] - 2};
    const Settings& s = ctx().settings;
    // A stored loudness outside the palette takes the nearest step, e.g. -2 becomes 0.
    const int k = std::clamp(loudness, 0, kLoudnessSteps - 1);
    gfx::Kit& kit = tk_.kit;
    // The box is filled with the step's colour and pattern over the background, then framed in
    // solid foreground.
    ui::paint_device(kit, box, s.loudness_color[k], s.loudness_pattern[k], tk_.color_background);
    kit.set_pen(tk_.color_foreground);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.frame_device(box);
}

void PatternPage::erase_cells(int line, int first, int count) {
    if (line < 0 || line >= kLineCount || count < 1) return;
    first = std::clamp(first, 0, grid_.column_count);
    const int last = std::clamp(first + count, 0, grid_.column_count);
    if (last <= first) return;
    ui::tick(tk_);
    // The painted box covers the lines on its edges, so the lines of those columns and the row's
    // top and bottom lines are drawn again.
    ui::paint_device(tk_.kit, {grid_.x[first], grid_.y[line], grid_.x[last], grid_.y[line + 1]}, tk_.color_background);
    draw_grid_lines(first, last, line, line + 1);
}

void PatternPage::draw_line_column() {
    // An out-of-range mode is clamped, so it shows as the nearest mode instead of indexing past
    // the header tables.
    const int mode = std::clamp<int>(ctx().settings.line_info_mode, 0, kLineInfoModes - 1);
    // The clickable value cells are moved to this mode's rectangles before drawing, so clicks
    // match what is shown.
    place_line_cells(tk_, mode);
    ui::erase_box(tk_, kLineColumn);
    const gfx::Rect header = fixed_area(kAreaHeader);
    ui::frame_box(tk_, header, 1);
    // The pair with an empty first heading is the one headed "Port"; in that view the rows draw a
    // narrowed name cell instead of a first value cell.
    static constexpr const char* kFirst[] = {"Name", "Chan", "", "Fill", "Mute"};
    static constexpr const char* kSecond[] = {"", "Key", "Port", "Loud", "Solo"};
    ui::draw_text(tk_, mode == kShowNames ? 10 : 23, 283, kFirst[mode]);
    ui::draw_text(tk_, mode == kShowChannelKey ? 72 : 68, 283, kSecond[mode]);
    for (int r = 0; r < kLineCount; ++r) draw_line_row(r);
}

void PatternPage::draw_line_row(int r) {
    const int mode = std::clamp<int>(ctx().settings.line_info_mode, 0, kLineInfoModes - 1);
    const Pattern& pattern = current();
    const PatternLine& line = pattern.lines[r];
    const LineCell first = first_cell(mode, r), second = second_cell(mode, r);
    const gfx::Rect name = name_cell_rect(r);
    // In the port view the name cell is cut to end 3 pixels left of the port cell: with the port
    // cell at x 64, it spans 4..61. The name text starts 3 pixels in from the cell's left edge.
    if (mode == kShowNames || mode == kShowPort) {
        const gfx::Rect cell = mode == kShowNames ? name : gfx::Rect(name.x1, name.y1, second.rect.x1 - 3, name.y2);
        ui::erase_box(tk_, cell);
        ui::frame_box(tk_, cell, 1);
        ui::draw_cell_text(tk_, cell.inside(), cell.x1 + 3, line_name(line));
    }
    auto number_cell = [&](const gfx::Rect& rect, int value) {
        ui::erase_box(tk_, rect);
        ui::frame_box(tk_, rect, 1);
        ui::draw_label(tk_, rect.inside(), number_text(value));
    };
    switch (mode) {
    case kShowChannelKey:
        number_cell(first.rect, line.channel + 1);
        // The key is stored signed; the cast shows a stored -1 as 255.
        number_cell(second.rect, static_cast<uint8_t>(line.key));
        break;
    // This is the lowest set bit of the mask counted from 1, or 0 when no bit is set.
    case kShowPort: number_cell(second.rect, port_number(line.port_mask)); break;
    case kShowFill: {
        number_cell(first.rect, line.fill_percent);
        // An out-of-range fill loudness is clamped, as a note's loudness is.
        const int k = std::clamp<int>(line.fill_loudness, 0, kLoudnessSteps - 1);
        ui::paint_box(tk_, second.rect, ctx().settings.loudness_pattern[k], ctx().settings.loudness_color[k]);
        break;
    }
    case kShowMuteSolo:
        ui::erase_box(tk_, first.rect);
        ui::frame_box(tk_, first.rect, 1);
        if (line.muted) ui::fill_inside(tk_, first.rect, gfx::PATTERN_HALFTONE);
        ui::erase_box(tk_, second.rect);
        ui::frame_box(tk_, second.rect, 1);
        // Only the pattern's one solo line shows inverted, so a solo_line of -1 shows none.
        if (pattern.solo_line == r) ui::invert_inside(tk_, second.rect);
        break;
    default: break;
    }
}

// With draw false, the ball's box is painted in the unused colour, which erases it. Nothing
// happens unless both the spot and the current page are this page and the position is on the grid.
void PatternPage::draw_ball(const MarkerSpot& spot, bool draw) {
    if (spot.page != PageId::pattern || ctx().settings.current_page != PageId::pattern) return;
    const int d = spot.position;
    // This check is needed because d + 1 indexes grid_.x, which has column_count + 1 entries.
    if (d < 0 || d >= grid_.column_count) return;
    gfx::Kit& kit = tk_.kit;
    const gfx::DeviceRect strip = kit.to_device(fixed_area(kAreaBallStrip));
    // The ball is centred between the column's two lines: lines at 200 and 215 put it at 207,
    // spanning 204..210. Vertically it is centred in the strip.
    const int centre = (grid_.x[d] + grid_.x[d + 1]) / 2;
    const int top = strip.y1 + (strip.height() - kBallSize) / 2;
    const gfx::DeviceRect ball{centre - kBallSize / 2, top, centre - kBallSize / 2 + kBallSize - 1, top + kBallSize - 1};
    if (!draw) {
        ui::paint_device(kit, ball, ctx().settings.color_unused);
        return;
    }
    kit.set_pen(tk_.color_foreground);
    kit.set_pattern(gfx::PATTERN_SOLID);
    kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
    kit.paint_round_device(ball, kBallSize / 2, kBallSize / 2);
}

}  // namespace kadenzo::pattern
