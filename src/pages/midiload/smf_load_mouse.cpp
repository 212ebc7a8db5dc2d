// The mouse on the MIDI-file load page: buttons, channel toggles, option
// buttons, track rows, and the scroll arrows and bar of the track list.
#include <algorithm>
#include <chrono>

#include "pages/midiload/smf_load_layout.h"
#include "pages/midiload/smf_load_page.h"
#include "platform/platform.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::midiload {

namespace {

using Clock = std::chrono::steady_clock;

// The pause after the first step of a held arrow, before it repeats.
constexpr int kFirstRepeatMs = 300;
constexpr int kBarPage = 22;

}  // namespace

int SmfLoadPage::press(int buttons) {
    if (!(buttons & platform::BUTTON_LEFT)) {
        ui::wait_click(tk_);
        return 0;
    }
    const int id = ui::sbox_hit(tk_);
    if (id == kAreaUp || id == kAreaDown) {
        hold_arrow(id);
        return 0;
    }
    ui::wait_click(tk_);
    return click(id);
}

int SmfLoadPage::click(int id) {
    ImportSettings& im = ctx().import;
    if (id >= kAreaChannel && id < kAreaChannel + kChannels) toggle_channel(id - kAreaChannel);
    if (id >= kAreaTrackRow && id < kAreaTrackRow + kTrackRows) toggle_track_row(id - kAreaTrackRow);
    if (id >= kAreaMeterChoice && id < kAreaMeterChoice + 3) {
        im.import_meter_choice = static_cast<int16_t>(id - kAreaMeterChoice);
        draw_choices();
    }
    if (id >= kAreaKitChoice && id < kAreaKitChoice + 3) {
        im.import_kit_choice = static_cast<int16_t>(id - kAreaKitChoice);
        draw_choices();
    }
    switch (id) {
    case kAreaViewFiles: view_files(); break;
    case kAreaLoad: return has_file() ? load() : 0;
    case kAreaCancel: return 1;
    case kAreaDesignMeter: run_dialog(services_.design_meter); break;
    case kAreaDesignKit: run_dialog(services_.design_kit); break;
    case kAreaLoadKit: load_kit(); break;
    case kAreaAllChannels: toggle_all_channels(); break;
    case kAreaAllTracks: toggle_all_tracks(); break;
    case kAreaBar: page_bar(); break;
    case kAreaShareMeasures: toggle_share(); break;
    default: break;
    }
    ui::present(tk_);
    return 0;
}

void SmfLoadPage::toggle_channel(int c) {
    int16_t& on = ctx().import.channel_filter[c];
    on = on ? 0 : 1;
    draw_channel(c);
}

// All on go off; otherwise all go on.
void SmfLoadPage::toggle_all_channels() {
    auto& filter = ctx().import.channel_filter;
    const bool all = std::all_of(filter.begin(), filter.end(), [](int16_t c) { return c != 0; });
    filter.fill(all ? 0 : 1);
    for (int c = 0; c < kChannels; ++c) draw_channel(c);
}

void SmfLoadPage::toggle_track_row(int row) {
    const int t = first_track_ + row;
    if (t >= static_cast<int>(track_on_.size())) return;
    track_on_[t] = track_on_[t] ? 0 : 1;
    draw_track_row(row);
}

void SmfLoadPage::toggle_all_tracks() {
    if (!has_file()) return;
    const bool all = std::all_of(track_on_.begin(), track_on_.end(), [](int16_t t) { return t != 0; });
    std::fill(track_on_.begin(), track_on_.end(), int16_t(all ? 0 : 1));
    for (int row = 0; row < kTrackRows; ++row) draw_track_row(row);
}

// The choice is kept at once, for the next run too.
void SmfLoadPage::toggle_share() {
    share_measures_ = !share_measures_;
    draw_share();
    if (services_.keep_share_measures) services_.keep_share_measures(share_measures_);
}

// One row: the list's picture moves and the row that comes in is drawn.
void SmfLoadPage::scroll_by(int delta) {
    first_track_ += delta;
    const gfx::Rect inside = kTrackList.inside();
    ui::scroll_area(tk_, inside, 0, delta * kRowHeight);
    draw_track_row(delta > 0 ? kTrackRows - 1 : 0);
    draw_thumb();
}

// While the arrow is held the list moves a row a step, with a pause after
// the first step; it stops at either end.
void SmfLoadPage::hold_arrow(int id) {
    const gfx::Rect arrow = area_rect(id);
    const int delta = id == kAreaDown ? 1 : -1;
    const int last = std::max(0, static_cast<int>(file_.tracks.size()) - kTrackRows);
    Clock::time_point due = Clock::now();
    bool first = true, highlighted = false;
    for (;;) {
        ui::tick(tk_);
        const int buttons = ui::read_mouse(tk_);
        const int target = first_track_ + delta;
        if (ui::mouse_in(tk_, arrow) && target >= 0 && target <= last && Clock::now() >= due) {
            if (!highlighted) ui::invert_inside(tk_, arrow);
            highlighted = true;
            scroll_by(delta);
            due = Clock::now() + std::chrono::milliseconds(first ? kFirstRepeatMs : tk_.scroll_repeat_ms);
            first = false;
        }
        if (!(buttons & platform::BUTTON_LEFT) || ui::quit_requested(tk_)) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        ui::idle(tk_, static_cast<int>(std::clamp<long long>(left, 1, ui::kIdleWaitMs)));
    }
    if (highlighted) ui::invert_inside(tk_, arrow);
}

// A click above the thumb pages up, below it down.
void SmfLoadPage::page_bar() {
    const int count = static_cast<int>(file_.tracks.size());
    const gfx::Rect thumb = thumb_rect(first_track_, count);
    int first = first_track_;
    if (tk_.mouse_y > thumb.y2) first -= kBarPage;
    else if (tk_.mouse_y < thumb.y1) first += kBarPage;
    else return;
    first = std::clamp(first, 0, std::max(0, count - kTrackRows));
    if (first == first_track_) return;
    first_track_ = first;
    draw_thumb();
    for (int row = 0; row < kTrackRows; ++row) draw_track_row(row);
}

}  // namespace kadenzo::midiload
