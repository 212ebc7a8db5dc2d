// The mouse on the librarian: dragging a viewed pattern onto one of the
// document's, the list arrows held down (one row, a pause, then row after
// row), a press that ends on a scroll track, the tempo slider and its
// preview; other left clicks go to the page's click actions.
#include <algorithm>
#include <chrono>

#include "model/division_ticks.h"
#include "formats/document_file.h"
#include "pages/librarian/librarian_page.h"
#include "platform/platform.h"
#include "engine/transport.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_track.h"

namespace kadenzo::pages {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kModeCopy = 5;

bool can_move(int first, bool down) { return down ? first < kLibraryLastFirst : first > 0; }

// Follows the pointer while the left button stays down, calling `moved`
// after every read, the one that saw the release included.
template <class F>
void while_held(ui::ProgramToolkit& tk, F moved) {
    for (;;) {
        ui::tick(tk);
        const int buttons = ui::read_mouse(tk);
        moved();
        if (!(buttons & platform::BUTTON_LEFT) || ui::quit_requested(tk)) return;
        ui::idle(tk);
    }
}

}  // namespace

ui::NextPage LibrarianPage::on_mouse(int buttons) {
    const bool left = (buttons & platform::BUTTON_LEFT) != 0;
    if (left && ui::menu_title_at(tk_.mbar, tk_.mouse_x, tk_.mouse_y) >= 0) {
        ui::mbar_track(tk_);
        return ui::run_menu_choice(*this, commands(), tk_.mbar);
    }
    if (!left) {
        ui::wait_click(tk_);  // the right button does nothing here
        return ui::kStay;
    }
    const int id = ui::sbox_hit(tk_);
    if (id >= kAreaViewName && id < kAreaDocUp) {
        const int row = id - kAreaViewName;
        if (ctx().vname[first_[kViewedList] + row][0] != '\0') {
            drag_copy(row);
            return ui::kStay;
        }
    }
    if (id >= kAreaDocUp && id <= kAreaViewDown) {
        const int list = id < kAreaViewUp ? kDocumentList : kViewedList;
        if (can_move(first_[list], (id - kAreaDocUp) % 2 == 1)) {
            hold_arrow(id);
            return ui::kStay;
        }
    }
    if (id == kAreaLibTempoSlider && tempo_.takes_tempo()) {
        drag_tempo();
        return ui::kStay;
    }
    ui::wait_click(tk_);
    for (int list : {kDocumentList, kViewedList}) {
        if (ui::mouse_in(tk_, scroll_track(list))) {
            page_list(list, tk_.mouse_y);
            return ui::kStay;
        }
    }
    left_click(ui::sbox_hit(tk_));
    return ui::kStay;
}

// The source name highlighted, a dotted copy of its cell following the
// pointer, and the document's name under the pointer highlighted; released
// on a name of the document's list, the pattern is copied in.
void LibrarianPage::drag_copy(int source_row) {
    const gfx::Rect source = name_cell(kViewedList, source_row);
    const int x0 = tk_.mouse_x, y0 = tk_.mouse_y;
    ui::invert_inside(tk_, source);
    gfx::Rect frame = source;
    draw_drag_frame(frame);
    int target = -1;
    while_held(tk_, [&] {
        const int dx = tk_.mouse_x - x0, dy = tk_.mouse_y - y0;
        const gfx::Rect moved(source.x1 + dx, source.y1 + dy, source.x2 + dx, source.y2 + dy);
        if (!(moved == frame)) {
            draw_drag_frame(frame);
            frame = moved;
            draw_drag_frame(frame);
        }
        const int id = ui::sbox_hit(tk_);
        const int now = id >= kAreaDocName && id < kAreaViewName ? id - kAreaDocName : -1;
        if (now != target) {
            if (target >= 0) ui::invert_inside(tk_, name_cell(kDocumentList, target));
            target = now;
            if (target >= 0) ui::invert_inside(tk_, name_cell(kDocumentList, target));
        }
        ui::present(tk_);
    });
    draw_drag_frame(frame);
    if (target >= 0) ui::invert_inside(tk_, name_cell(kDocumentList, target));
    ui::invert_inside(tk_, source);
    if (target >= 0) copy_in(first_[kViewedList] + source_row, first_[kDocumentList] + target);
    ui::present(tk_);
}

void LibrarianPage::copy_in(int from, int to) {
    const int result = k_file_patterns(ctx(), kModeCopy, from, to);
    recompute_division_ticks(ctx().settings, ctx().patterns[to]);
    if (result == 0) {
        draw_row(kDocumentList, to - first_[kDocumentList]);
        return;
    }
    if (result == 1) {
        // The viewed file is gone or changed: nothing of it can be trusted.
        for (auto& name : ctx().vname) name.fill('\0');
    }
    const gfx::Rect screen = gfx::full_screen();
    if (ctx().hooks.show_message(ctx(), result == 1 ? 3 : 1)) redraw(&screen, 0);
    else redraw(nullptr, -1);
}

void LibrarianPage::hold_arrow(int id) {
    const int list = id < kAreaViewUp ? kDocumentList : kViewedList;
    const bool down = (id - kAreaDocUp) % 2 == 1;
    const gfx::Rect arrow = library_area(id);
    ui::invert_inside(tk_, arrow);
    scroll_list(list, down);
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(repeat_pause_ms);
    for (;;) {
        ui::tick(tk_);
        if (!(ui::read_mouse(tk_) & platform::BUTTON_LEFT) || ui::quit_requested(tk_)) break;
        if (Clock::now() >= due && can_move(first_[list], down)) {
            scroll_list(list, down);
            due = Clock::now() + std::chrono::milliseconds(tk_.scroll_repeat_ms);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        ui::idle(tk_, static_cast<int>(std::clamp<long long>(left, 1, ui::kIdleWaitMs)));
    }
    draw_arrows(list);
    ui::present(tk_);
}

// One row: the picture of the list moves a row, the row that came into view
// is drawn, and the thumb follows.
bool LibrarianPage::scroll_list(int list, bool down) {
    if (!can_move(first_[list], down)) return false;
    first_[list] += down ? 1 : -1;
    if (const int step = row_step_device(tk_.kit); step > 0) {
        ui::tick(tk_);
        tk_.kit.set_back(tk_.back_word);  // the strip left uncovered
        tk_.kit.scroll_device(tk_.kit.to_device(list_picture(list)), 0, down ? -step : step);
        draw_row(list, down ? kLibraryRows - 1 : 0);
    } else {
        for (int row = 0; row < kLibraryRows; ++row) draw_row(list, row);
    }
    draw_thumb(list);
    ui::present(tk_);
    return true;
}

// A press let go on the track: 22 rows up (above the thumb) or down (below).
void LibrarianPage::page_list(int list, int press_y) {
    const gfx::Rect thumb = list_thumb(list, first_[list]);
    int first = first_[list];
    if (press_y > thumb.y2) first -= kLibraryRows - 1;
    else if (press_y < thumb.y1) first += kLibraryRows - 1;
    else return;
    ui::clamp(first, 0, kLibraryLastFirst);
    first_[list] = first;
    draw_thumb(list);
    for (int row = 0; row < kLibraryRows; ++row) draw_row(list, row);
    ui::present(tk_);
}

// The press is followed at every read, the one that saw the release included.
void LibrarianPage::drag_tempo() {
    tempo_.start_press();
    while_held(tk_, [&] {
        if (tempo_.follow_press()) ui::present(tk_);
    });
}

}  // namespace kadenzo::pages
