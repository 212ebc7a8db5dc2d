// The mouse on the pattern page: drawing, erasing and re-colouring notes in
// the grid, auditioning a line, the tempo slider and its preview, and the
// clicks on every control with their in-place entries.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "dialogs/pattern/kit_dialogs.h"
#include "dialogs/pattern/name_entry.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "model/pattern_ops.h"
#include "pages/pattern/pattern_page.h"
#include "pages/pattern/pattern_page_layout.h"
#include "platform/platform.h"
#include "engine/transport.h"
#include "toolkit/dbox.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_rules.h"
#include "shell/menu_track.h"
#include "toolkit/pointer_path.h"
#include "shell/messages.h"

namespace kadenzo::pattern {

namespace {

// Follows the pointer while `button` stays down, calling `moved` after every
// read; ends at the release (or when the input ends).
template <class F>
void while_held(ui::ProgramToolkit& tk, int button, F moved) {
    // The quit request and the button are checked before each call, so moved never runs after the
    // release or after a quit; ui::idle runs on every turn.
    for (;;) {
        if (ui::quit_requested(tk)) return;
        ui::idle(tk);
        if ((ui::read_mouse(tk) & button) == 0) return;
        moved();
    }
}

}  // namespace

// The tests run in this order: the menu bar, then a left press on the tempo slider, then the grid,
// and only then the click areas. A grid press where no cell is found falls through to the areas.
ui::NextPage PatternPage::on_mouse(int buttons) {
    const bool left = (buttons & platform::BUTTON_LEFT) != 0;
    const bool right = (buttons & platform::BUTTON_RIGHT) != 0;
    if (ui::menu_title_at(tk_.mbar, tk_.mouse_x, tk_.mouse_y) >= 0) {
        ui::mbar_track(tk_);
        return ui::run_menu_choice(*this, commands(), tk_.mbar);
    }
    if (left && tempo_.takes_tempo() && tempo_.under_pointer()) {
        drag_tempo();
        return ui::kStay;
    }
    if ((left || right) && ui::mouse_in(tk_, kGridArea)) {
        if (const std::optional<GridCell> cell = cell_at_pointer()) {
            const int index = find_note_at(tk_.ctx, ctx().settings.current_pattern, cell->line, cell->division);
            // With both buttons down, the left-button action is taken.
            if (index >= 0) follow_note(*cell, index, !left);
            else if (left) drag_new_note(*cell);
            else audition(*cell);
            return ui::kStay;
        }
    }
    // Among the click areas, left wins when wait_click reports both buttons.
    const int first = ui::wait_click(tk_);
    const int id = ui::sbox_hit(tk_);
    if (id < 0) return ui::kStay;
    if (first & platform::BUTTON_LEFT) return left_click(id);
    if (first & platform::BUTTON_RIGHT) return right_click(id);
    return ui::kStay;
}

// The last grid cell on the pointer's way from `from` to where it is now
// (which becomes `from`): a fast move out of the grid still reaches its edge.
std::optional<GridCell> PatternPage::last_cell_on_path(ui::DevicePoint& from) const {
    const ui::DevicePoint to = ui::mouse_to_device(tk_);
    std::optional<GridCell> last;
    // Each point walk_path gives between the two positions is tried, so a jump from inside the
    // grid past its right edge still ends on the last column crossed.
    ui::walk_path(from, to, [&](ui::DevicePoint p) {
        if (const std::optional<GridCell> at = cell_at(grid_, p.x, p.y)) last = at;
    });
    from = to;
    return last;
}

void PatternPage::drag_new_note(const GridCell& cell) {
    const int p = ctx().settings.current_pattern;
    const int loudness = ctx().settings.loudness_index;
    // The note may grow only up to the start of the next note on the same line after this
    // division.
    const int limit = next_note_start(tk_.ctx, p, cell.line, cell.division);
    int length = 1;
    draw_note(cell.line, cell.division, length, loudness);
    ui::present(tk_);
    ui::DevicePoint last = ui::mouse_to_device(tk_);
    while_held(tk_, platform::BUTTON_LEFT, [&] {
        const std::optional<GridCell> at = last_cell_on_path(last);
        if (!at) return;
        // The end follows the pointer between the start and limit - 1, and max keeps that range
        // valid when limit is not past the start. For example, with start 4 and limit 7, the
        // pointer on 9 gives end 6 and length 3, and the pointer on 2 gives length 1.
        const int e = std::clamp(at->division, cell.division, std::max(cell.division, limit - 1));
        const int now = e - cell.division + 1;
        if (now == length) return;
        // When the note shrinks, the cells past the new end are cleared before redrawing: going
        // from 5 to 3 erases 2 cells at start + 3.
        if (now < length) erase_cells(cell.line, cell.division + now, length - now);
        length = now;
        draw_note(cell.line, cell.division, length, loudness);
        ui::present(tk_);
    });
    // When the note is not stored, its cells are cleared again, and a grid with no columns is
    // redrawn whole.
    if (!insert_note(tk_.ctx, p, cell.line, cell.division, length, loudness, true)) {
        erase_cells(cell.line, cell.division, length);
        if (grid_.column_count == 0) redraw(nullptr, kRedrawGrid);
    }
    ui::present(tk_);
}

// A press on a note: erase it (left) or give it the current loudness (right)
// when the last grid cell the pointer touched is still on that note.
void PatternPage::follow_note(const GridCell& cell, int index, bool right) {
    // Nothing changes if the release is on another line, or on a cell holding a different note or
    // none. work_changed is set only when a change is made.
    const int button = right ? platform::BUTTON_RIGHT : platform::BUTTON_LEFT;
    GridCell last = cell;
    ui::DevicePoint from = ui::mouse_to_device(tk_);
    while_held(tk_, button, [&] {
        if (const std::optional<GridCell> at = last_cell_on_path(from)) last = *at;
    });
    const int p = ctx().settings.current_pattern;
    if (last.line != cell.line || find_note_at(tk_.ctx, p, last.line, last.division) != index) return;
    Note& n = note_at(tk_.ctx, p, index);
    if (right) {
        n.loudness = static_cast<uint8_t>(ctx().settings.loudness_index);
        draw_note(n.line, n.start, n.length, n.loudness);
    } else {
        // The note is erased from the screen before delete_note, while n still refers to it.
        erase_cells(n.line, n.start, n.length);
        delete_note(tk_.ctx, p, index);
    }
    ctx().settings.work_changed = 1;
    ui::present(tk_);
}

// The right button on an empty cell while stopped: the line sounds until the
// release, following the pointer from line to line. Keys are not transposed.
void PatternPage::audition(const GridCell& cell) {
    // While playing, or with the driver not ready, the press is waited out and nothing sounds.
    if (ctx().rt.playing != 0 || ctx().drv.driver_ready != 1) {
        ui::wait_click(tk_);
        return;
    }
    const Settings& s = ctx().settings;
    const auto velocity = static_cast<uint8_t>(s.loudness_table[std::clamp<int>(s.loudness_index, 0, 9)]);
    auto send = [&](int line, uint8_t v) {
        const PatternLine& l = current().lines[line];
        // The status is a note-on with the channel in the low four bits (channel 9 gives 0x99),
        // and the key is masked to 0..127; velocity 0 serves as the note's release.
        send_3(pb_, static_cast<uint8_t>(0x90 | (l.channel & 0x0F)), static_cast<uint8_t>(l.key & 0x7F), v,
               l.port_mask);
    };
    int sounding = cell.line;
    send(sounding, velocity);
    // Moving to another line releases the old line before sounding the new one. The line last
    // sounded is released when the loop ends, including on a quit.
    while_held(tk_, platform::BUTTON_RIGHT, [&] {
        const std::optional<GridCell> at = cell_at_pointer();
        if (!at || at->line == sounding) return;
        send(sounding, 0);
        sounding = at->line;
        send(sounding, velocity);
    });
    send(sounding, 0);
}

// The press is followed from where it went down, then after every read.
void PatternPage::drag_tempo() {
    // Following once before the loop lets a click released before the first read still act on the
    // slider.
    tempo_.start_press();
    auto follow = [&] {
        if (tempo_.follow_press()) ui::present(tk_);
    };
    follow();
    while_held(tk_, platform::BUTTON_LEFT, follow);
}

ui::NextPage PatternPage::left_click(int id) {
    // Pattern buttons pass their id as the pattern index, which works because their ids start at
    // 0.
    if (id < kAreaMarker) {
        transport(pb_, TransportCommand::pick_pattern, id);
    } else if (id < kAreaCopyTo) {
        // The marker and the swatch of a step both select that step.
        set_loudness_index(id < kAreaSwatch ? id - kAreaMarker : id - kAreaSwatch);
    } else if (id == kAreaCopyTo) {
        click_copy_to();
    } else if (id == kAreaPlay) {
        transport(pb_, TransportCommand::play_stop);
    } else if (id == kAreaTempoNumber) {
        tempo_.type_number();
    } else if (id == kAreaNameShadow || id == kAreaNameBox) {
        edit_pattern_name();
    } else if (id >= kAreaFirstCell && id < kAreaSecondCell) {
        click_first_cell(id - kAreaFirstCell);
    } else if (id >= kAreaSecondCell && id < kAreaNameCell) {
        click_second_cell(id - kAreaSecondCell);
    } else if (id >= kAreaNameCell && id < kAreaBallStrip) {
        // A name cell is edited only in the names view.
        if (ctx().settings.line_info_mode == kShowNames) edit_line_name(id - kAreaNameCell);
    } else if (id == kAreaHeader) {
        // Left steps the view back and right steps it forward, wrapping: from 0, left goes to
        // kLineInfoModes - 1.
        set_line_info_mode((ctx().settings.line_info_mode + kLineInfoModes - 1) % kLineInfoModes);
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage PatternPage::right_click(int id) {
    if (id == kAreaHeader) {
        set_line_info_mode((ctx().settings.line_info_mode + 1) % kLineInfoModes);
        ui::present(tk_);
        return ui::kStay;
    }
    // Pattern buttons and the name box open dialogs_.scalings. Once those and the header are
    // handled, any id below kAreaCopyTo is a marker or a swatch.
    if (id < kAreaMarker || id == kAreaNameShadow || id == kAreaNameBox) return run_dialog(dialogs_.scalings);
    if (id < kAreaCopyTo) return run_dialog(dialogs_.loudness);
    if (id >= kAreaFirstCell && id < kAreaBallStrip) return run_dialog(dialogs_.kit_editor);
    if (id == kAreaCopyTo) return run_dialog([](ui::ProgramToolkit& tk) { return copy_pattern_dialog(tk); });
    return ui::kStay;
}

// A number typed into area id: its integer part clamped to low..high and
// shown again when clamping changed it; an empty entry keeps `initial`.
int PatternPage::number_entry(int id, int maxchar, int initial, int low, int high, bool no_minus) {
    // For example, typing 17.8 into a channel cell truncates to 17, ui::clamp brings it to 16, and
    // the cell shows 16. The ±1e6 bound keeps the conversion to int in range.
    const gfx::Rect r = tk_.sbox.br[id];
    const double typed = *ui::numbox(tk_, r, maxchar, initial, 0, no_minus ? 1 : 0, 0);
    int value = static_cast<int>(std::clamp(std::trunc(typed), -1e6, 1e6));
    if (ui::clamp(value, low, high) != 0) ui::sbox_number(tk_, value, id);
    return value;
}

void PatternPage::click_first_cell(int r) {
    PatternLine& line = current().lines[r];
    switch (ctx().settings.line_info_mode) {
    case kShowNames: edit_line_name(r); return;
    case kShowChannelKey:
        // Channels are shown as 1..16 and stored as 0..15.
        line.channel = static_cast<uint8_t>(number_entry(kAreaFirstCell + r, 2, line.channel + 1, 1, 16, true) - 1);
        break;
    case kShowFill:
        line.fill_percent = static_cast<uint8_t>(number_entry(kAreaFirstCell + r, 3, line.fill_percent, 0, 100, true));
        break;
    case kShowMuteSolo: line.muted = line.muted ? 0 : 1; break;
    default: break;
    }
    ctx().settings.work_changed = 1;
    draw_line_row(r);
}

void PatternPage::click_second_cell(int r) {
    Pattern& pattern = current();
    PatternLine& line = pattern.lines[r];
    switch (ctx().settings.line_info_mode) {
    case kShowNames: edit_line_name(r); return;
    case kShowChannelKey:
        // Keys are shown and entered as 0..127 through the unsigned cast and stored signed.
        line.key = static_cast<int8_t>(number_entry(kAreaSecondCell + r, 3, static_cast<uint8_t>(line.key), 0, 127, true));
        break;
    case kShowPort: {
        const int ports = output_port_count(ctx());
        const int port = number_entry(kAreaSecondCell + r, 2, port_number(line.port_mask), 1, ports, true);
        // The entry replaces the mask with the single bit of that port: port 3 gives 0x0004.
        line.port_mask = static_cast<uint16_t>(1u << (port - 1));
        break;
    }
    // There is no entry: a click sets the line's fill loudness to the selected loudness step.
    case kShowFill: line.fill_loudness = static_cast<uint8_t>(ctx().settings.loudness_index); break;
    case kShowMuteSolo: {
        const int old = pattern.solo_line;
        // A click on the solo line clears solo (-1). A click on another line moves solo there and
        // redraws the old row so its highlight goes.
        pattern.solo_line = static_cast<int16_t>(old == r ? -1 : r);
        if (old >= 0 && old < kLineCount && old != r) draw_line_row(old);
        break;
    }
    default: break;
    }
    // Every view other than names marks the work changed and redraws the row, even when nothing
    // changed.
    ctx().settings.work_changed = 1;
    draw_line_row(r);
}

void PatternPage::edit_line_name(int r) {
    edit_name_field(tk_, name_cell_rect(r), current().lines[r].name);
    ctx().settings.work_changed = 1;
    draw_line_row(r);
}

void PatternPage::edit_pattern_name() {
    edit_name_field(tk_, fixed_area(kAreaNameBox), current().name);
    ctx().settings.work_changed = 1;
    draw_name_box();
}

void PatternPage::click_copy_to() {
    const int from = ctx().settings.current_pattern;
    transport(pb_, TransportCommand::pick_pattern, from);  // drops a queued pattern
    const gfx::Rect r = fixed_area(kAreaCopyTo);
    // A fractional entry is truncated. Targets count from 1, so typing 3 copies to pattern index
    // 2; the current pattern or an out-of-range number does nothing.
    const int n = static_cast<int>(std::trunc(*ui::numbox(tk_, r, 2, 0, 0, 1, 0)));
    if (n >= 1 && n <= kPatternCount && n - 1 != from) {
        // On success, playback moves to the copy. On failure, playback stops and message 1 shows,
        // followed by a full redraw when the message returns nonzero.
        if (copy_pattern_info(tk_.ctx, from, n - 1, true, true, true)) {
            transport(pb_, TransportCommand::pick_pattern, n - 1);
        } else {
            stop_playback(pb_);
            if (ui::show_message(tk_, 1) != 0) redraw(nullptr, kRedrawAll);
        }
    }
    // The field is cleared whatever the outcome.
    draw_copy_field();
}

}  // namespace kadenzo::pattern
