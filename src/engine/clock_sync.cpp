// The clock engine under an outside tempo source.
#include "engine/clock_sync.h"

#include <algorithm>
#include <cmath>

#include "model/context.h"
#include "engine/playback.h"
#include "engine/sync_math.h"
#include "engine/transport.h"

namespace kadenzo {

namespace {

// How often the source is looked at while nothing is reported.
constexpr int64_t kLookEveryNs = 20'000'000;
// A start seen this late still takes the downbeat it was meant for (the
// divisions whose time has passed by then are skipped, the rest are on
// the grid): a transport started on a bar is heard from that bar.
constexpr int64_t kStartGraceNs = 150'000'000;
// Kadenzo's own start is asked for this far ahead, so its first notes go
// out on time.
constexpr int64_t kOwnStartLeadNs = 10'000'000;
// The clock's timeline is moved when the source's grid puts a count this far
// from it, or the pace differs.
constexpr int64_t kFollowToleranceNs = 50'000;
// Further off than this the source was moved, not drifted.
constexpr double kMovedBeats = 0.25;
// A phase error up to this is worked off by a slight change of pace (Link's
// estimate of the time between the peers moves a little now and then, and
// each look's grid differs from the last by microseconds); a larger one (a
// start, the grid settling after a tempo change, a session moved) is taken
// at once, so the notes after it are on the grid at once.
constexpr int64_t kSlewLimitNs = 1'000'000;
// The pace then differs from the source's by the error over this, by at
// most kMaxSlew: 1 ms is worked off in about a quarter of a second.
constexpr int64_t kSlewHorizonNs = 250'000'000;
constexpr double kMaxSlew = 0.005;
// The source's pace moved by more than this: a tempo change, taken at once
// (its grid goes on from the change without a jump of its own).
constexpr double kSamePace = 1e-4;
// A beat this close after a downbeat is on it (rounding of the grid's times).
constexpr double kOnTheBeat = 1e-6;

int ppqn(const Context& ctx) { return timebase_ppqn(ctx.settings.timebase_index); }

// The playing pattern's beats (the current pattern's before a start).
double pattern_quantum(const Context& ctx) {
    int p = ctx.play.play_pattern;
    if (p < 0 || p >= kPatternCount) p = ctx.settings.current_pattern;
    if (p < 0 || p >= kPatternCount) return 4.0;
    const Pattern& pattern = ctx.patterns[p];
    const int per_beat = std::max<int>(1, pattern.divisions_per_beat);
    return std::max(1.0, static_cast<double>(pattern.measure_divisions()) / per_beat);
}

BeatPoint grid_of(const drivers::SourceState& s, double own_bpm) {
    if (s.has_grid) return BeatPoint{s.tempo_bpm, s.beat, s.at_ns};
    return transport_grid(s.transport, own_bpm);
}

bool source_is_transport(const drivers::SourceState& s) { return !s.has_grid; }

// The counts by which a division's tick is raised early, as the internal
// clock's lead; the first division falls due one count after that.
uint32_t first_count(const Playback& pb, double tempo_bpm) {
    const double counts = static_cast<double>(pb.engine.tick_lead_ns) * tempo_bpm * ppqn(pb.ctx) / 60e9;
    return 1 + static_cast<uint32_t>(std::ceil(std::max(0.0, counts)));
}

// The tempo the pages show: the source's, whole, within the timebase's limits.
void take_tempo(Playback& pb, double bpm) {
    ClockSyncState& s = pb.sync;
    if (std::fabs(bpm - s.tempo_bpm) < 1e-3) return;
    s.tempo_bpm = bpm;
    Settings& settings = pb.ctx.settings;
    const TimebaseRow& row = kTimebases[std::clamp<int>(settings.timebase_index, 0, kTimebaseCount - 1)];
    const auto shown = static_cast<int16_t>(std::clamp<long>(std::lround(bpm), row.lowest_tempo, row.highest_tempo));
    if (shown == settings.tempo) return;
    settings.tempo = shown;
    s.tempo_to_show = true;
}

// Moves the running clock onto the source's grid; a source moved by whole
// measures (Link peers joining) keeps the phase, a transport moved to
// another place is marked for a restart.
void follow_grid(Playback& pb, const drivers::SourceState& state, const BeatPoint& point, int64_t now) {
    ClockSyncState& s = pb.sync;
    const CountTimeline now_line = pb.engine.thread.timeline();
    const double off = beat_at_ns(point, now) - timeline_beat(now_line, s.anchor_beat, s.anchor_count, ppqn(pb.ctx), now);
    if (std::fabs(off) > kMovedBeats) {
        if (source_is_transport(state)) {
            s.relocated = true;
            return;
        }
        s.anchor_beat += std::round(off / s.quantum) * s.quantum;
    }
    const CountTimeline next = grid_timeline(point, s.anchor_beat, s.anchor_count, ppqn(pb.ctx));
    const uint64_t count = pb.engine.counters.clock_count;
    const double pace = static_cast<double>(next.period_num_ns) / static_cast<double>(next.period_den);
    const bool new_pace = std::fabs(pace / s.source_period_ns - 1.0) > kSamePace;
    s.source_period_ns = pace;
    if (!timeline_differs(now_line, next, count, kFollowToleranceNs)) return;
    const int64_t error = count_time_ns(next, count) - count_time_ns(now_line, count);
    if (new_pace || error > kSlewLimitNs || error < -kSlewLimitNs)
        clock_follow(pb.engine, next);
    else
        clock_follow(pb.engine, slewed_timeline(now_line, next, count, kSlewHorizonNs, kMaxSlew));
}

// A stop by a session's peer: the clock ends the playback at the count of the
// session's next downbeat, unless that downbeat's division was raised
// already (the tick's lead), which then plays its measure to the downbeat
// after it.
void end_on_next_downbeat(Playback& pb, const BeatPoint& point, int64_t now) {
    ClockSyncState& s = pb.sync;
    const int per_beat = ppqn(pb.ctx);
    const auto count_of = [&](double beat) {
        return s.anchor_count + static_cast<uint32_t>(std::llround((beat - s.anchor_beat) * per_beat));
    };
    double downbeat = next_downbeat(beat_at_ns(point, now), s.quantum);
    const uint32_t base = pb.engine.counters.step_base;
    if (static_cast<int32_t>(base - count_of(downbeat)) >= 0) downbeat += s.quantum;
    clock_end_at(pb.engine, count_of(downbeat));
    s.stop_at_ns = beat_time_ns(point, downbeat);
}

// A look at the source now.
void look(Playback& pb, int64_t now) {
    ClockSyncState& s = pb.sync;
    const drivers::SourceState state = s.source->capture(now, s.quantum);
    const BeatPoint point = grid_of(state, pb.ctx.settings.tempo);
    s.peers = s.source->peers();
    if (state.has_grid || state.transport.bbt_valid) take_tempo(pb, point.tempo_bpm);
    if (state.playing != s.source_playing) {
        s.stop_at_ns = -1;
        // Started again before the stop's downbeat: the clock plays on.
        if (state.playing && pb.engine.counters.stop_reached == 0) pb.engine.counters.stop_due = 0;
    }
    s.source_playing = state.playing;
    const bool running = s.following && pb.ctx.rt.playing.load() != 0;
    if (running && !state.playing && s.stop_at_ns < 0) {
        // A stop by a session's peer ends the playback on the next downbeat;
        // a stopped transport stands still, so it ends at once.
        if (source_is_transport(state))
            s.stop_at_ns = now;
        else
            end_on_next_downbeat(pb, point, now);
    }
    if (running && state.playing) follow_grid(pb, state, point, now);
}

// The pattern and score pages' own Play, taken for the source's start or stop.
void page_play_or_stop(Playback& pb) {
    pb.sync.acting = true;
    transport(pb, TransportCommand::play_stop);
    pb.sync.acting = false;
}

// A stop by the source is due: a stopped transport's at once; a session's
// once the clock has counted its downbeat, its note offs and MIDI Stop
// placed at that count's time.
bool source_stop_due(const Playback& pb) {
    if (pb.engine.counters.stop_reached != 0) return true;  // the clock plays nothing more
    // Its time, should the page loop look before the clock has counted it.
    return pb.sync.stop_at_ns >= 0 && pb.manager.now_ns() >= pb.sync.stop_at_ns;
}

void stop_for_source(Playback& pb) {
    const uint32_t count = pb.engine.counters.stop_due;
    if (count == 0) return page_play_or_stop(pb);
    ScopedSendTime at(pb.manager, count_time_ns(pb.engine.thread.timeline(), count));
    page_play_or_stop(pb);
}

}  // namespace

std::string choose_clock_sync(Playback& pb, ClockSync choice) {
    ClockSyncState& s = pb.sync;
    if (choice == s.choice && (choice == ClockSync::none || s.source)) return "";
    std::unique_ptr<drivers::TempoSource> source;
    if (choice != ClockSync::none) {
        std::string reason = "no tempo source can be opened here";
        if (s.open) source = s.open(choice, pb.ctx.settings.tempo, [&pb] {
            pb.sync.changed = true;
            if (pb.wake) pb.wake();
        }, reason);
        if (!source) return reason;
    }
    if (pb.ctx.rt.playing != 0) stop_playback(pb);
    s.source = std::move(source);  // the one open before leaves its session here
    s.choice = choice;
    s.following = false;
    s.tempo_bpm = 0.0;
    s.source_playing = false;
    s.peers = s.source ? s.source->peers() : -1;
    s.changed = true;
    publish_input_settings(pb.ctx, pb.ctx.rt, clock_sync_in_effect(pb));  // the threads see the new source at once
    return "";
}

void set_timebase_master(Playback& pb, bool on) {
    pb.sync.timebase_master = on;
    if (pb.sync.source) pb.sync.source->set_timebase_master(on);
}

bool clock_synced(const Playback& pb) { return pb.sync.choice != ClockSync::none && pb.sync.source != nullptr; }

ClockSync clock_sync_in_effect(const Playback& pb) { return clock_synced(pb) ? pb.sync.choice : ClockSync::none; }

bool sync_start_clock(Playback& pb) {
    ClockSyncState& s = pb.sync;
    const int64_t now = pb.manager.now_ns();
    s.quantum = pattern_quantum(pb.ctx);
    const drivers::SourceState state = s.source->capture(now, s.quantum);
    const BeatPoint point = grid_of(state, pb.ctx.settings.tempo);
    // A start the source placed ahead (Link's quantized start) waits for it.
    // A session's start, Kadenzo's or a peer's, begins on the first downbeat
    // still ahead, so the first division heard is a downbeat; a transport
    // that started on a bar a moment ago is heard from that bar.
    // Kadenzo's own start is the downbeat the source placed at the moment
    // asked for, even when the page loop comes to it a little late.
    const bool own = s.own_start_ns >= 0 && now - s.own_start_ns < kStartGraceNs && !source_is_transport(state);
    const int64_t from = own ? s.own_start_ns : state.playing ? std::max(now, state.playing_at_ns) : now;
    s.own_start_ns = -1;
    const double grace = static_cast<double>(kStartGraceNs) * point.tempo_bpm / 60e9;
    const bool late_start_allowed = source_is_transport(state) && from <= now;
    s.anchor_beat = next_downbeat(beat_at_ns(point, from), s.quantum, late_start_allowed ? grace : kOnTheBeat);
    s.anchor_count = first_count(pb, point.tempo_bpm);
    s.following = true;
    s.relocated = false;
    s.stop_at_ns = -1;
    s.next_look_ns = now + kLookEveryNs;
    const CountTimeline line = grid_timeline(point, s.anchor_beat, s.anchor_count, ppqn(pb.ctx));
    s.source_period_ns = static_cast<double>(line.period_num_ns) / static_cast<double>(line.period_den);
    if (!pb.hand_clock) return clock_start_at(pb.engine, pb.ctx, line, s.anchor_count) == 1;
    clock_retime(pb.engine, pb.ctx);
    pb.engine.thread.set_timeline(line);
    clock_arm_first_division(pb.engine, s.anchor_count);
    return true;
}

void sync_request_playing(Playback& pb, bool playing) {
    ClockSyncState& s = pb.sync;
    const int64_t now = pb.manager.now_ns();
    s.quantum = pattern_quantum(pb.ctx);
    s.source->request_playing(playing, now + (playing ? kOwnStartLeadNs : 0), s.quantum);
    s.own_start_ns = playing ? now + kOwnStartLeadNs : -1;
    s.changed = true;
}

void sync_send_tempo(Playback& pb) {
    ClockSyncState& s = pb.sync;
    const int64_t now = pb.manager.now_ns();
    s.source->set_tempo(pb.ctx.settings.tempo, now);
    s.source->set_meter(pattern_quantum(pb.ctx));
    s.changed = true;
    sync_follow(pb);
}

void sync_follow(Playback& pb) {
    ClockSyncState& s = pb.sync;
    // The page loop's alone (poll_playback): a look may block on the
    // source's lock, which the producer must never do.
    if (!clock_synced(pb)) return;
    const int64_t now = pb.manager.now_ns();
    if (!s.changed.exchange(false) && now < s.next_look_ns) return;
    s.next_look_ns = now + kLookEveryNs;
    look(pb, now);
}

int link_peers_to_show(const Playback& pb) {
    if (!clock_synced(pb) || pb.sync.choice != ClockSync::link) return -1;
    return std::max(pb.sync.peers, 0);
}

void sync_transport_poll(Playback& pb) {
    ClockSyncState& s = pb.sync;
    if (s.acting) return;
    if (clock_synced(pb)) sync_follow(pb);
    const int page = pb.ctx.settings.current_page;
    const bool playing_page = page == PageId::pattern || page == PageId::score;
    // Those pages' tempo control brings the peers box along, and takes it
    // away when Link was left.
    const bool peers_moved = playing_page && link_peers_to_show(pb) != s.peers_shown;
    if (s.tempo_to_show || peers_moved) {
        s.tempo_to_show = false;
        // Asked for once: the box is drawn with the control, or not at all.
        s.peers_shown = link_peers_to_show(pb);
        if (pb.view.tempo_control) pb.view.tempo_control();
    }
    if (!clock_synced(pb)) return;
    const bool playing = pb.ctx.rt.playing.load() != 0;
    const bool page_plays = playing_page && pb.ctx.drv.driver_ready == 1;
    if (!page_plays) return;
    if (playing && s.following && s.relocated) {
        page_play_or_stop(pb);  // stopped here, started again below on the new grid
    } else if (playing && source_stop_due(pb)) {
        stop_for_source(pb);
        return;
    }
    if (pb.ctx.rt.playing.load() == 0 && s.source_playing) page_play_or_stop(pb);
}

}  // namespace kadenzo
