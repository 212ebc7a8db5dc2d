// The mouse on the score page: the press-and-hold handler (scroll arrows and
// tracks, painting and clearing measures, the tempo slider) and the clicks the
// page loop acts on (play, tempo number, the thumb's number, the name column,
// auditioning a pattern).
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/platform.h"
#include "engine/play_control.h"
#include "engine/transport.h"
#include "pages/score/score_page.h"
#include "toolkit/dbox.h"
#include "toolkit/entry.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_track.h"
#include "toolkit/pointer_path.h"

namespace kadenzo {

namespace {

using Clock = std::chrono::steady_clock;

// A held arrow or track steps once, waits this long, then repeats.
constexpr int kRepeatPauseMs = 400;
// score_mouse sends presses on a menu title to the menu tracker and classes any other press with
// press_part. Parts that need no hold (nothing, or the horizontal thumb) wait for the release and
// go to on_button with the area hit. The rest go to track_press, which loops until the button
// comes up, scrolling through hold_step into set_first_measure and set_first_row, painting
// measures through paint_cell along the pointer's path, or following the tempo slider. These paths
// read and write ctx().score's first_measure, first_row and pat, and painting or clearing sets
// settings.work_changed. kTrackMeasures: a left-button track step moves 27 measures, one less than
// the 28 columns shown, so one column stays in view.
constexpr int kTrackMeasures = 27;
// A left-button vertical track step moves 22 rows, one less than the 23 shown.
constexpr int kTrackRows = 22;
// A right-button vertical track step moves only 5 rows.
constexpr int kRightTrackRows = 5;

// What a press is about, decided at its first pass.
enum HoldPart : int {
    kHoldNone = -1,
    kHoldLeft, kHoldRight, kHoldTrackLeft, kHoldTrackRight,
    kHoldUp, kHoldDown, kHoldTrackUp, kHoldTrackDown,
    kHoldGrid, kHoldTempo, kHoldThumb,
};

// Arrows and tracks (values 0 to 7) are the parts that step again while held.
bool repeats(int part) { return part >= kHoldLeft && part <= kHoldTrackDown; }

int arrow_area(int part) {
    switch (part) {
    case kHoldLeft: return kScoreLeftArrow;
    case kHoldRight: return kScoreRightArrow;
    case kHoldUp: return kScoreUpArrow;
    case kHoldDown: return kScoreDownArrow;
    default: return -1;
    }
}

// The part a press of `button` starts on, from the areas under the pointer.
int press_part(const ui::ProgramToolkit& tk, int button, bool internal_clock) {
    const auto in = [&](int area) { return ui::mouse_in(tk, tk.sbox.br[area]) != 0; };
    const gfx::Rect hthumb = tk.sbox.br[kScoreHThumb];
    const gfx::Rect vthumb = tk.sbox.br[kScoreVThumb];
    // A negative x1 marks the horizontal thumb as absent, and a press on that track then does
    // nothing.
    const bool has_hthumb = hthumb.x1 >= 0;
    const bool left = button == platform::BUTTON_LEFT;
    // Tracks are tested first and exclude their arrows, so a press on an arrow falls through to
    // the arrow tests below; either button pages a track.
    if (in(kScoreHTrack) && !in(kScoreLeftArrow) && !in(kScoreRightArrow)) {
        if (has_hthumb && in(kScoreHThumb)) return left ? kHoldThumb : kHoldNone;
        if (!has_hthumb) return kHoldNone;
        // The side of the press relative to the thumb's left edge picks the direction.
        return tk.mouse_x < hthumb.x1 ? kHoldTrackLeft : kHoldTrackRight;
    }
    if (in(kScoreVTrack) && !in(kScoreUpArrow) && !in(kScoreDownArrow)) {
        if (in(kScoreVThumb)) return kHoldNone;
        // A y past the thumb's y2 pages up; anything else pages down.
        return tk.mouse_y > vthumb.y2 ? kHoldTrackUp : kHoldTrackDown;
    }
    // Arrows, grid and tempo slider respond only to the left button.
    if (!left) return kHoldNone;
    if (in(kScoreLeftArrow)) return kHoldLeft;
    if (in(kScoreRightArrow)) return kHoldRight;
    if (in(kScoreUpArrow)) return kHoldUp;
    if (in(kScoreDownArrow)) return kHoldDown;
    if (in(kScoreGrid)) return kHoldGrid;
    // The slider is held only while takes_tempo() is true.
    if (in(kScoreTempoSlider) && internal_clock) return kHoldTempo;
    return kHoldNone;
}

}  // namespace

ui::NextPage ScorePage::score_mouse(int buttons) {
    if (ui::menu_title_at(tk_.mbar, tk_.mouse_x, tk_.mouse_y) >= 0) {
        ui::mbar_track(tk_);
        return ui::run_menu_choice(*this, commands(), tk_.mbar);
    }
    // The left button wins when both are down; the result is 0 when neither is.
    const int button = (buttons & platform::BUTTON_LEFT) ? platform::BUTTON_LEFT
                       : (buttons & platform::BUTTON_RIGHT) ? platform::BUTTON_RIGHT
                                                            : 0;
    const int part = button ? press_part(tk_, button, tempo_.takes_tempo()) : kHoldNone;
    // The thumb is acted on at release through on_button, which asks for a typed measure.
    if (part == kHoldNone || part == kHoldThumb) {
        // Handled by the page loop once the button is up.
        ui::wait_click(tk_);
        // With button 0 the page still waits for the release but acts on nothing.
        if (button) on_button(button, score_hit());
        ui::present(tk_);
        return ui::kStay;
    }
    track_press(button, part);
    ui::present(tk_);
    return ui::kStay;
}

// Follows a press on a handled part until the release: scrolling steps
// (one at once, more after a pause while held), painting, the tempo.
void ScorePage::track_press(int button, int part) {
    const int arrow = arrow_area(part);
    if (arrow >= 0) highlight(arrow);
    int start_column = -1, start_row = -1;
    // The cell under the pointer at press time, compared at release to decide whether to clear.
    if (part == kHoldGrid) grid_cell_at_pointer(start_column, start_row);
    if (part == kHoldTempo) tempo_.start_press();
    bool painted = false, rows_moved = false;
    ui::DevicePoint last_point = ui::mouse_to_device(tk_);
    // due starts at now, so the first pass steps at once.
    Clock::time_point due = Clock::now();
    for (bool first = true;; first = false) {
        ui::tick(tk_);
        if (repeats(part) && Clock::now() >= due) {
            const int old_row = ctx().score.first_row;
            hold_step(button, part);
            rows_moved = rows_moved || ctx().score.first_row != old_row;
            // The first step is followed by the 400 ms pause and later ones by scroll_repeat_ms.
            // Example: a press at 0 steps at 0, again at 400, then every scroll_repeat_ms.
            due = Clock::now() + std::chrono::milliseconds(first ? kRepeatPauseMs : tk_.scroll_repeat_ms);
        } else if (part == kHoldGrid) {
            // Every cell on the way since the last read, not only where the pointer is now.
            const ui::DevicePoint at = ui::mouse_to_device(tk_);
            ui::walk_path(last_point, at, [&](ui::DevicePoint p) {
                int column = -1, row = -1;
                if (score_cell_at(grid_, p.x, p.y, column, row) &&
                    ctx().score.pat[ctx().score.first_measure + column] != ctx().score.first_row + row) {
                    paint_cell(column, row);
                    painted = true;
                }
            });
            last_point = at;
        } else if (part == kHoldTempo) {
            tempo_.follow_press();
        }
        ui::present(tk_);
        if (ui::quit_requested(tk_)) break;
        int sleep_ms = ui::kIdleWaitMs;
        // Sleep only until the next step is due, between 1 ms and kIdleWaitMs, so repeats stay on
        // time.
        if (repeats(part)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            sleep_ms = static_cast<int>(std::clamp<long long>(left, 1, ui::kIdleWaitMs));
        }
        ui::idle(tk_, sleep_ms);
        // The loop ends once the pressed button's bit is clear, or on a quit request.
        if ((ui::read_mouse(tk_) & button) == 0) break;
    }
    if (arrow >= 0) highlight(arrow);
    // Names are redrawn once after the release, and only when first_row changed.
    if (rows_moved) draw_names();
    // A press and release on the same cell with nothing painted clears that measure; for example,
    // a click on a measure already showing that row's pattern empties it.
    if (part == kHoldGrid && !painted) {
        int column = -1, row = -1;
        if (grid_cell_at_pointer(column, row) && column == start_column && row == start_row) clear_cell(column);
    }
}

// One scrolling step of a held part; false when the view did not move.
bool ScorePage::hold_step(int button, int part) {
    const Score& score = ctx().score;
    const bool right = button == platform::BUTTON_RIGHT;
    // Right-button track steps move number_interval measures (at least 1) or 5 rows; left-button
    // ones use 27 and 22. Arrows move 1 with either button.
    const int measures = right ? std::max<int>(1, score.number_interval) : kTrackMeasures;
    const int rows = right ? kRightTrackRows : kTrackRows;
    switch (part) {
    case kHoldLeft: return set_first_measure(score.first_measure - 1);
    case kHoldRight: return set_first_measure(score.first_measure + 1);
    case kHoldTrackLeft: return set_first_measure(score.first_measure - measures);
    case kHoldTrackRight: return set_first_measure(score.first_measure + measures);
    case kHoldUp: return set_first_row(score.first_row - 1);
    case kHoldDown: return set_first_row(score.first_row + 1);
    case kHoldTrackUp: return set_first_row(score.first_row - rows);
    case kHoldTrackDown: return set_first_row(score.first_row + rows);
    default: return false;
    }
}

bool ScorePage::set_first_measure(int v) {
    Score& score = ctx().score;
    // The largest first measure still fills all 28 columns. Example: with 40 measures and
    // first_measure 10, a request for 37 clamps to 12 and hscroll gets 10 - 12 = -2.
    ui::clamp(v, 0, score.measure_count - kScoreColumns);
    const int old = score.first_measure;
    if (v == old) return false;
    score.first_measure = static_cast<int16_t>(v);
    // hscroll takes old - new, while vscroll below takes new - old.
    hscroll(old - v);
    return true;
}

bool ScorePage::set_first_row(int v) {
    Score& score = ctx().score;
    ui::clamp(v, 0, kLastFirstRow);
    const int old = score.first_row;
    if (v == old) return false;
    score.first_row = static_cast<int16_t>(v);
    vscroll(v - old);
    return true;
}

void ScorePage::paint_cell(int column, int row) {
    Score& score = ctx().score;
    // Unmark before pat changes and mark after, so the column shows only its new pattern.
    column_unmark(column);
    score.pat[score.first_measure + column] = static_cast<int16_t>(score.first_row + row);
    column_mark(column);
    ctx().settings.work_changed = 1;
}

void ScorePage::clear_cell(int column) {
    Score& score = ctx().score;
    column_unmark(column);
    // -1 leaves the measure without a pattern, so no mark is drawn for it.
    score.pat[score.first_measure + column] = -1;
    ctx().settings.work_changed = 1;
}

void ScorePage::on_button(int button, int id) {
    const bool playing = ctx().rt.playing != 0;
    if (button == platform::BUTTON_LEFT) {
        // A left click on a name cell opens the name dialog only while nothing plays; play, the
        // tempo number and the thumb work at any time.
        if (id == kScorePlay) transport(pb_, TransportCommand::play_stop);
        else if (id == kScoreTempoNumber) tempo_.type_number();
        else if (id == kScoreHThumb) click_hthumb();
        else if (id >= kScoreNameCell && id < kScoreNameCell + kScoreRows && !playing) click_name(id - kScoreNameCell);
        return;
    }
    if (button != platform::BUTTON_RIGHT) return;
    // A right click on a name cell opens that pattern's scalings dialog even during playback,
    // which right_name stops first.
    if (id >= kScoreNameCell && id < kScoreNameCell + kScoreRows) {
        right_name(id - kScoreNameCell);
        return;
    }
    int column = -1, row = -1;
    // A right click elsewhere auditions the grid row under the pointer, and only while stopped.
    if (!playing && grid_cell_at_pointer(column, row)) audition_row(row);
}

void ScorePage::click_hthumb() {
    Score& score = ctx().score;
    // The box shows the 1-based first measure. The typed value is truncated and bounded to ±1e6
    // before the int conversion, then made 0-based.
    const double typed = *ui::numbox(tk_, tk_.sbox.br[kScoreHThumb], 4, score.first_measure + 1, 0, 1, 0);
    int v = static_cast<int>(std::clamp(std::trunc(typed), -1e6, 1e6)) - 1;
    // When ui::clamp returns non-zero, the box is rewritten with the clamped value. Example: with
    // 40 measures, typing 99 gives v 98, clamped to 12 and shown as 13.
    if (ui::clamp(v, 0, score.measure_count - kScoreColumns) != 0) ui::sbox_number(tk_, v + 1, kScoreHThumb);
    // A new first measure redraws the whole grid; an unchanged one redraws only the thumb.
    if (v != score.first_measure) {
        score.first_measure = static_cast<int16_t>(v);
        grid_draw();
    } else {
        hthumb();
    }
}

// The name of the row's pattern edited in its own dialog, the cell lit meanwhile.
void ScorePage::click_name(int row) {
    // p is the pattern index: the view's first row plus the clicked row.
    const int p = ctx().score.first_row + row;
    draw_name(row, true);
    // Presented before the dialog so the lit cell shows while it runs.
    ui::present(tk_);
    run_on_pattern(dialogs_.pattern_name, p);
    draw_name(row);
}

void ScorePage::right_name(int row) {
    stop_playback(pb_);
    run_on_pattern(dialogs_.scalings, ctx().score.first_row + row);
}

// The row's pattern played once, its name cell lit while it sounds.
void ScorePage::audition_row(int row) {
    draw_name(row, true);
    ui::present(tk_);
    play_pattern_once(pb_, ctx().score.first_row + row);
    draw_name(row);
}

}  // namespace kadenzo
