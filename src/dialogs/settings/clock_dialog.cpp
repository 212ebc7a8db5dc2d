// "Select Clock / Timebase": internal or external clock, or the internal
// clock following Ableton Link or the JACK transport, and the timebase. The
// external clock runs at 24 PPQN only, and neither it nor 24 PPQN can be
// chosen while a pattern has more than 24 divisions per beat (some division
// would not last a whole number of clock counts). Under the JACK transport a
// check box lets Kadenzo be the timebase master. A tempo source and that
// choice are kept in kadenzo.ini, never in the document; a source that cannot
// be had is refused with its reason and the dialog stays open.
#include <algorithm>
#include <string>

#include "model/division_ticks.h"
#include "model/redraw_flags.h"
#include "gfx/patterns.h"
#include "engine/play_control.h"
#include "engine/playback.h"
#include "dialogs/settings/settings_dialogs.h"
#include "engine/clock_sync.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo {

namespace {

constexpr int kInternal = 0;
constexpr int kExternal = 1;
constexpr int kLink = 2;
constexpr int kJack = 3;
constexpr int kSources = 4;
constexpr int kPpqnFirst = kSources;
constexpr std::size_t kStatusChars = 22;
constexpr int kCancel = kPpqnFirst + kTimebaseCount;
constexpr int kOk = kCancel + 1;
constexpr int kMaster = kOk + 1;  // the check box "Timebase Master"

int source_of(const Playback& pb) {
    if (clock_synced(pb)) return pb.sync.choice == ClockSync::link ? kLink : kJack;
    return pb.ctx.settings.internal_clock() ? kInternal : kExternal;
}

ClockSync sync_of(int source) {
    if (source == kLink) return ClockSync::link;
    if (source == kJack) return ClockSync::jack;
    return ClockSync::none;
}

bool has_fine_patterns(const Context& ctx) {
    return std::any_of(ctx.patterns.begin(), ctx.patterns.end(),
                       [](const Pattern& p) { return p.divisions_per_beat > 24; });
}

class ClockDialog {
public:
    ClockDialog(ui::ProgramToolkit& tk, Playback& pb)
        : tk_(tk), pb_(pb), s_(tk.ctx.settings), source_(source_of(pb)),
          index_(std::clamp<int>(s_.timebase_index, 0, kTimebaseCount - 1)), fine_(has_fine_patterns(tk.ctx)),
          master_(pb.sync.timebase_master) {}
    int run();

private:
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void draw();
    void draw_ppqn_column();
    void draw_status(const std::string& text);
    void draw_peers();
    void draw_master();
    void choose_source(int source);
    void choose_index(int index);
    bool store();

    ui::ProgramToolkit& tk_;
    Playback& pb_;
    Settings& s_;
    int source_;
    int index_;
    bool fine_;
    bool master_;
    int peers_shown_ = -1;
};

void ClockDialog::draw() {
    ui::dbox_open(tk_, kMaster + 1, 200, 50, 520, 320);
    ui::dbox_button(tk_, kInternal, 222, 236, 238, 248, "");
    ui::dbox_button(tk_, kExternal, 222, 212, 238, 224, "");
    ui::dbox_button(tk_, kLink, 222, 188, 238, 200, "");
    ui::dbox_button(tk_, kJack, 222, 164, 238, 176, "");
    for (int i = 0; i < kTimebaseCount; ++i) {
        const int y1 = 258 - 15 * i;
        ui::dbox_button(tk_, kPpqnFirst + i, 420, y1, 470, y1 + 15, std::to_string(kTimebases[i].ppqn));
    }
    ui::dbox_button(tk_, kCancel, 230, 65, 310, 82, "Cancel");
    ui::dbox_button(tk_, kOk, 410, 65, 490, 82, "OK");
    ui::dbox_button(tk_, kMaster, 246, 100, 261, 115, "");
    ui::dbox_draw(tk_, 1, 3, "Select Clock / Timebase");
    ui::draw_text(tk_, 246, 238, "Internal Clock");
    ui::draw_text(tk_, 246, 214, "External Clock");
    ui::draw_text(tk_, 246, 190, "Ableton Link");
    ui::draw_text(tk_, 246, 166, "JACK Transport");
    ui::draw_text(tk_, 429, 280, "PPQN");
    ui::draw_options(tk_, kInternal, kSources, source_);
    draw_ppqn_column();
    draw_master();
    draw_peers();
}

// Checked when Kadenzo may give the transport's bars; greyed unless the JACK
// transport is chosen, where alone it means something.
void ClockDialog::draw_master() {
    const gfx::Rect& box = button(kMaster);
    const gfx::Rect caption{box.x2 + 2, box.y1, box.x2 + 140, box.y2};
    ui::erase_box(tk_, box);
    ui::erase_box(tk_, caption);
    ui::frame_box(tk_, box, 1);
    if (master_) ui::draw_label(tk_, box, "\x16");
    ui::draw_text(tk_, box.x2 + 6, box.y1 + 4, "Timebase Master");
    if (source_ != kJack) {
        ui::grey_inside(tk_, box);
        ui::grey_inside(tk_, caption);
    }
}

// The Link peers while the dialog is open, as they come and go.
void ClockDialog::draw_peers() {
    const int peers = link_peers_to_show(pb_);
    if (peers == peers_shown_) return;
    peers_shown_ = peers;
    if (peers >= 0) draw_status("Link Peers: " + std::to_string(peers));
}

// Two lines under the choices: the Link peers, or why a source was refused,
// broken at a space.
void ClockDialog::draw_status(const std::string& text) {
    std::size_t cut = text.size() <= kStatusChars ? text.size() : text.rfind(' ', kStatusChars);
    if (cut == std::string::npos || cut == 0) cut = std::min(text.size(), kStatusChars);
    const std::string lines[2] = {text.substr(0, cut), text.substr(std::min(text.size(), cut + 1), kStatusChars)};
    for (int line = 0; line < 2; ++line) {
        const int y = 146 - 14 * line;
        ui::erase_box(tk_, gfx::Rect{214, y - 3, 414, y + 10});
        ui::draw_text(tk_, 222, y, lines[line]);
    }
}

// The current timebase highlighted; the whole column dimmed on the external clock.
void ClockDialog::draw_ppqn_column() {
    for (int i = 0; i < kTimebaseCount; ++i) {
        ui::draw_label(tk_, button(kPpqnFirst + i), std::to_string(kTimebases[i].ppqn));
        if (i == index_) ui::invert_inside(tk_, button(kPpqnFirst + i));
        if (source_ == kExternal) ui::grey_inside(tk_, button(kPpqnFirst + i));
    }
}

void ClockDialog::choose_source(int source) {
    if ((fine_ && source == kExternal) || source == source_) return;
    source_ = source;
    if (source_ == kExternal) index_ = 0;
    ui::draw_options(tk_, kInternal, kSources, source_);
    draw_ppqn_column();
    draw_master();
}

void ClockDialog::choose_index(int index) {
    if (source_ == kExternal || (index == 0 && fine_) || index == index_) return;
    ui::invert_inside(tk_, button(kPpqnFirst + index_));
    index_ = index;
    ui::invert_inside(tk_, button(kPpqnFirst + index_));
}

// The tempo source first: one that cannot be had is refused with its
// reason, and nothing is stored. Then the tempo follows the new timebase's
// limits, every pattern's divisions the new PPQN, and the clock both (a
// running clock goes on at the new pace).
bool ClockDialog::store() {
    const ClockSync sync = sync_of(source_);
    const bool changed = sync != pb_.sync.choice || master_ != pb_.sync.timebase_master;
    const bool was_master = pb_.sync.timebase_master;
    set_timebase_master(pb_, master_);  // before the transport opens, so it never registers when off
    if (const std::string reason = choose_clock_sync(pb_, sync); !reason.empty()) {
        set_timebase_master(pb_, was_master);
        draw_status(reason);
        return false;
    }
    if (changed && pb_.sync.keep) pb_.sync.keep(sync, master_);
    s_.set_clock(source_ == kExternal ? ClockSource::midi : ClockSource::internal);
    s_.timebase_index = static_cast<int16_t>(index_);
    const TimebaseRow& row = kTimebases[index_];
    s_.tempo = static_cast<int16_t>(std::clamp<int>(s_.tempo, row.lowest_tempo, row.highest_tempo));
    recompute_all_division_ticks(tk_.ctx);
    s_.work_changed = 1;
    retime_playback(pb_);
    return true;
}

int ClockDialog::run() {
    draw();
    const auto on_event = [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kSources) choose_source(e.hit);
        else if (e.hit < kCancel) choose_index(e.hit - kPpqnFirst);
        else if (e.hit == kMaster && source_ == kJack) {
            master_ = !master_;
            draw_master();
        }
    };
    // OK with a tempo source that cannot be had keeps the dialog open.
    ui::DialogInput input;
    input.after_pass = [this] { draw_peers(); };
    while (ui::modal_loop(tk_, kOk, kCancel, input, on_event)) {
        if (!store()) continue;
        ui::dbox_close(tk_, kRedrawTempo);
        return kRedrawTempo;
    }
    ui::dbox_close(tk_, 0);
    return 0;
}

}  // namespace

int clock_dialog(ui::ProgramToolkit& tk, Playback& pb) { return ClockDialog(tk, pb).run(); }

void draw_link_peers(ui::ProgramToolkit& tk, Playback& pb, int unused_colour) {
    const int peers = link_peers_to_show(pb);
    pb.sync.peers_shown = peers;
    if (peers < 0) {
        tk.kit.set_pen(unused_colour);
        tk.kit.set_transfer_mode(gfx::TRANSFER_REPLACE);
        tk.kit.fill_device(tk.kit.to_device(kLinkPeersBox), gfx::PATTERN_SOLID);
        return;
    }
    ui::erase_box(tk, kLinkPeersBox);
    ui::frame_box(tk, kLinkPeersBox, 1);
    ui::draw_label(tk, kLinkPeersBox.inside(), "Link Peers: " + std::to_string(peers));
}

}  // namespace kadenzo
