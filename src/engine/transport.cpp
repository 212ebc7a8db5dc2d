// Transport by page and code. Between its steps it polls the playback tick,
// so a playback keeps time while the pages draw what transport asks for.
#include "engine/transport.h"

#include <algorithm>

#include "model/context.h"
#include "engine/play_control.h"
#include "engine/playback.h"

namespace kadenzo {

namespace {


template <class F, class... Args>
void show(const F& f, Args... args) {
    // The callback runs only when it is set, so a page without that view hook skips the redraw.
    if (f) f(args...);
}

int view_start(const Context& ctx, int measure) {
    // The view stops at the score's end, and a score shorter than the view starts at 0.
    return std::max(0, std::min(measure, ctx.score.measure_count - kVisibleMeasures));
}

// The "Play" button shows pressed once playback has started (or stopped),
// so its look never delays the first note.
void start_pattern_page(Playback& pb) {
    Context& ctx = pb.ctx;
    // Any queued pattern is dropped before the current one is prepared.
    ctx.play.queued_pattern = -1;
    poll_playback(pb);
    prepare_pattern(pb, ctx.settings.current_pattern);
    poll_playback(pb);
    begin_playback(pb);
    show(pb.view.press_play);
}

// The score's play range by the range setting.
void set_range(Context& ctx) {
    PlayState& play = ctx.play;
    const PlaySettings& ps = ctx.play_settings;
    const int first = ctx.score.first_measure;
    const int last = ctx.score.measure_count - 1;
    int start = 0, end = last;
    // from_viewed plays from the first viewed measure to the end; viewed plays only the visible
    // measures; section takes the section bounds as set. Any other range plays the whole score.
    if (ps.range() == PlayRange::from_viewed) start = first;
    if (ps.range() == PlayRange::viewed) start = first, end = first + kVisibleMeasures - 1;
    if (ps.range() == PlayRange::section) start = ps.section_start, end = ps.section_end;
    play.range_start = static_cast<int16_t>(start);
    play.range_end = static_cast<int16_t>(end);
}

void start_score_page(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    play.play_display = kDisplayPosition;
    poll_playback(pb);
    set_range(ctx);
    const int last = std::max(0, ctx.score.measure_count - 1);
    // The start measure is clamped to the score, and an empty score gives measure 0.
    play.current_measure = static_cast<int16_t>(std::clamp<int>(play.range_start, 0, last));
    // The view scrolls only when following play and the start is not already the first viewed
    // measure. The scroll bit is added to the position bit set above.
    if (ctx.play_settings.follow_play && play.current_measure != ctx.score.first_measure) {
        play.play_display = static_cast<int16_t>(play.play_display + kDisplayScrollScore);
        play.display_first_measure = static_cast<int16_t>(view_start(ctx, play.current_measure));
    }
    poll_playback(pb);
    const std::size_t measure = static_cast<std::size_t>(play.current_measure);
    // A measure past the pattern table counts as empty (-1).
    const int p = measure < ctx.score.pat.size() ? ctx.score.pat[measure] : -1;
    prepare_pattern(pb, p);  // an empty measure: the first tick ends the playback
    poll_playback(pb);
    begin_playback(pb);
    show(pb.view.press_play);
}

void stop_page_playback(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    // Playback ends before anything is drawn, so a stop never waits on the screen.
    end_playback(pb);
    show(pb.view.press_play);
    poll_playback(pb);
    draw_marker(pb);
    const int queued = play.queued_pattern;
    // On the pattern page, a queued pattern's button goes back to its normal look, since the queue
    // dies with the playback.
    if (ctx.settings.current_page == PageId::pattern && (play.play_display & kDisplayQueued) && queued >= 0 &&
        queued < kPatternCount)
        show(pb.view.pattern_button, queued, PatternButtonLook::normal);
    // Every display request is cleared, queued bit included.
    play.play_display = 0;
}

// Under a tempo source Kadenzo's own start goes to the shared transport and
// is played once the source plays, on its next downbeat; a stop is at once.
bool shared_start_or_stop(Playback& pb) {
    // Returns false when not synced or while sync.acting is set, so the caller starts or stops
    // locally.
    if (!clock_synced(pb) || pb.sync.acting) return false;
    const bool start = pb.ctx.rt.playing == 0;
    sync_request_playing(pb, start);
    // A start only asks the shared transport and polls it, so playing begins later; a stop also
    // ends the local playback at once.
    if (start) sync_transport_poll(pb);
    else stop_page_playback(pb);
    return true;
}

void play_or_stop(Playback& pb, bool score) {
    // Only a driver_ready of exactly 1 lets play/stop through.
    if (pb.ctx.drv.driver_ready != 1) {
        // Say why nothing plays and where a driver is picked: message 4.
        if (pb.ctx.hooks.show_message(pb.ctx, 4)) pb.ctx.hooks.redraw_page(pb.ctx);
        return;
    }
    if (shared_start_or_stop(pb)) return;
    if (pb.ctx.rt.playing != 0)
        stop_page_playback(pb);
    else if (score)
        start_score_page(pb);
    else
        start_pattern_page(pb);
}

void pick_pattern(Playback& pb, int c) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    const int current = ctx.settings.current_pattern;
    if (ctx.rt.playing != 0) {
        // Picking the already queued pattern again leaves the queue as it is.
        if (c == play.queued_pattern) return;
        // A previous queue is undone, button look included, before a new choice is made.
        if (play.play_display & kDisplayQueued) {
            if (play.queued_pattern >= 0 && play.queued_pattern < kPatternCount)
                show(pb.view.pattern_button, play.queued_pattern, PatternButtonLook::normal);
            play.queued_pattern = -1;
            play.play_display = static_cast<int16_t>(play.play_display & ~kDisplayQueued);
        }
        // Picking the pattern already playing only cancels the queue.
        if (c == current) return;
        play.queued_pattern = static_cast<int16_t>(c);
        // While playing, the pick waits in the queue with its bit set in play_display.
        play.play_display = static_cast<int16_t>(play.play_display | kDisplayQueued);
        show(pb.view.pattern_button, c, PatternButtonLook::queued);
        return;
    }
    // When stopped, the pick becomes current at once and the page is redrawn, with polls between
    // the redraw steps.
    if (c == current) return;
    show(pb.view.pattern_button, current, PatternButtonLook::normal);
    ctx.settings.current_pattern = static_cast<int16_t>(c);
    poll_playback(pb);
    show(pb.view.show_pattern_number, c);
    show(pb.view.pattern_button, c, PatternButtonLook::current);
    poll_playback(pb);
    show(pb.view.redraw_pattern_page);
}

void set_tempo(Playback& pb, int value) {
    // The setting is stored first because apply_tempo retimes from the settings; the work is then
    // marked changed.
    pb.ctx.settings.tempo = static_cast<int16_t>(value);
    apply_tempo(pb);
    pb.ctx.settings.work_changed = 1;
}

}  // namespace

void transport(Playback& pb, TransportCommand command, int value) {
    // The tick is polled before any command is handled, and also before an ignored one.
    poll_playback(pb);
    const int page = pb.ctx.settings.current_page;
    const bool pattern_page = page == PageId::pattern, score_page = page == PageId::score;
    switch (command) {
    case TransportCommand::play_stop:
        if (pattern_page || score_page) play_or_stop(pb, score_page);
        break;
    case TransportCommand::pick_pattern:
        if (pattern_page && value >= 0 && value < kPatternCount) pick_pattern(pb, value);
        break;
    case TransportCommand::tempo:
        // Tempo is also accepted on the librarian page, unlike play/stop.
        if (pattern_page || score_page || page == PageId::librarian) set_tempo(pb, value);
        break;
    }
}

void stop_playback(Playback& pb) {
    if (pb.ctx.rt.playing == 0) return;
    stop_page_playback(pb);
}

void apply_tempo(Playback& pb) {
    retime_playback(pb);
    poll_playback(pb);
    show(pb.view.tempo_control);
}

int tempo_bar_length(const Settings& settings, int inner_length) {
    // An out-of-range timebase index is clamped to the table.
    const TimebaseRow& row = kTimebases[std::clamp<int>(settings.timebase_index, 0, kTimebaseCount - 1)];
    const int32_t span = row.highest_tempo - row.lowest_tempo;
    // A row with no span gives 0 instead of dividing by zero.
    if (span <= 0) return 0;
    // Example: limits 40..240, tempo 140 and inner 100 give 100 x 100 / 200 = 50 pixels.
    return static_cast<int>(int32_t{settings.tempo - row.lowest_tempo} * inner_length / span);
}

int tempo_at_height(const Settings& settings, int y, int bottom, int top) {
    const TimebaseRow& row = kTimebases[std::clamp<int>(settings.timebase_index, 0, kTimebaseCount - 1)];
    // A slider with no height gives the lowest tempo.
    if (top <= bottom) return row.lowest_tempo;
    const int32_t span = row.highest_tempo - row.lowest_tempo;
    // Example: bottom 10, top 110, y 60 and limits 40..240 give 40 + 200 x 50 / 100 = 140. A click
    // outside the slider is clamped back to the limits.
    const int32_t tempo = row.lowest_tempo + span * (y - bottom) / (top - bottom);
    return std::clamp<int32_t>(tempo, row.lowest_tempo, row.highest_tempo);
}

int tempo_from_controller(const Settings& settings, int value) {
    const TimebaseRow& row = kTimebases[std::clamp<int>(settings.timebase_index, 0, kTimebaseCount - 1)];
    // Example: limits 40..240 and value 64 give 200 x 64 / 127 = 100, so tempo 140. Value 0 gives
    // the lowest tempo and 127 the highest.
    return static_cast<int>(int32_t{row.highest_tempo - row.lowest_tempo} * value / 127 + row.lowest_tempo);
}

void draw_marker(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    // A page of -1 means no marker is drawn, so only a real marker is erased.
    if (pb.marker_drawn.page != -1) show(pb.view.marker, pb.marker_drawn, false);
    pb.marker_drawn = MarkerSpot{};
    if (ctx.rt.playing != 0) {
        MarkerSpot spot;
        if (ctx.settings.current_page == PageId::score) {
            const int column = play.current_measure - ctx.score.first_measure;
            // A playing measure outside the view gets no marker.
            if (column >= 0 && column < kVisibleMeasures) spot = {page_value(PageId::score), static_cast<int16_t>(column)};
        } else if (ctx.settings.current_page == PageId::pattern) {
            spot = {page_value(PageId::pattern), play.display_division};
        }
        if (spot.page != -1) {
            show(pb.view.marker, spot, true);
            pb.marker_drawn = spot;
        }
    }
    // The position bit is cleared even when stopped or when no marker was drawn.
    play.play_display = static_cast<int16_t>(play.play_display & ~kDisplayPosition);
}

}  // namespace kadenzo
