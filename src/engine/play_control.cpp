// A playback's set-up and end, shared by transport and play_pattern_once.
#include "engine/play_control.h"

#include "model/context.h"
#include "engine/midi_bytes.h"
#include "engine/foreground_priority.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/playback_tick.h"

namespace kadenzo {

namespace {

bool internal_clock(const Context& ctx) { return ctx.settings.internal_clock(); }

// A driver that places each event at its ideal time plus a latency of its
// own can take the sends early: the tick is then raised this much ahead.
constexpr int64_t kTickLeadNs = 8'000'000;

int64_t tick_lead(const Playback& pb) {
    const uint16_t id = active_driver_id(pb.ctx);
    const drivers::DriverBackend* backend = id != 0 ? pb.manager.backend(id) : nullptr;
    if (!internal_clock(pb.ctx) || backend == nullptr || backend->latency_ns() <= 0) return 0;
    return kTickLeadNs;
}

// The clock bytes that arrived between a received Start and this playback's
// first division count now, in order, as if they had come after it.
void count_clocks_after_start(Playback& pb) {
    RealtimeShared& m = pb.ctx.rt;
    // Started by hand rather than by a Start: nothing to catch up.
    if (!m.start_waiting.exchange(false)) return;
    for (uint16_t n = m.clocks_after_start.exchange(0); n > 0; --n) {
        external_clock_count(pb.engine);
        poll_playback(pb);
    }
}

// The first division: on the timer, counted by hand, or (external clock)
// played at once, the later ones coming from the incoming clock bytes.
bool start_clock(Playback& pb) {
    Context& ctx = pb.ctx;
    if (clock_synced(pb)) return sync_start_clock(pb);
    if (!internal_clock(ctx)) {
        run_tick(pb, false);
        count_clocks_after_start(pb);
        return true;
    }
    if (!pb.hand_clock) return clock_start(pb.engine, ctx, [&pb] { run_tick(pb, false); }) == 1;
    clock_retime(pb.engine, ctx);
    if (pb.engine.counts_per_minute <= 0) return false;
    pb.engine.thread.set_timeline({pb.manager.now_ns(), kNsPerMinute, pb.engine.counts_per_minute});
    run_tick(pb, false);
    return true;
}

// Pattern p's program set, sent as a playback starts: every entry whose
// program is not 255.
void send_program_set(Playback& pb, int p) {
    if (p < 0 || p >= kPatternCount) return;
    for (const ProgramSetEntry& entry : pb.ctx.patterns[p].program_set) {
        if (entry.program != 255) send_2(pb, entry.status, entry.program, entry.port_mask);
    }
}

// The producer's auto fill draws from a sequence of its own, seeded with the
// page loop's next two numbers (the first the high 15 bits): from then on
// neither side's draws move the other's, each playback fills anew, and one
// seed still repeats a render.
Lcg fork_fill_random(Lcg& page_loop) {
    const auto high = static_cast<uint32_t>(page_loop.next());
    Lcg fill_random;
    fill_random.seed(high << 15 | static_cast<uint32_t>(page_loop.next()));
    return fill_random;
}

// The producer starts from the play position the page loop set up and the
// document as it is now; no thread plays a division yet.
void hand_over_to_producer(Playback& pb) {
    publish_document(pb);
    const Lcg fill_random = fork_fill_random(pb.ctx.lcg);
    std::lock_guard lock(pb.producer_mutex);
    pb.cursor = pb.ctx.play;
    pb.fill_random = fill_random;
    pb.display_set = pb.display_cleared = 0;
    pb.doc = nullptr;  // the first division finds its place in the snapshot
}

// Every sounding line's note off, then the metronome click's.
void notes_off(Playback& pb) {
    PlayState& play = pb.ctx.play;
    for (int i = 0; i < kLineCount; ++i) {
        if (play.off_due[i] == -1) continue;
        send_3(pb, static_cast<uint8_t>(0x90 | (play.off_channel[i] & 0x0F)),
               static_cast<uint8_t>(play.off_key[i]), 0, static_cast<uint16_t>(play.off_ports[i]));
        play.off_due[i] = -1;
    }
    if (play.metronome_state == MetronomeState::idle) return;
    const MetronomeSettings& m = pb.ctx.metronome;
    play.metronome_off_division = 0xFF;
    play.metronome_state = MetronomeState::idle;
    send_3(pb, static_cast<uint8_t>(0x90 | (m.metronome_channel & 0x0F)), m.metronome_key, 0,
           m.metronome_ports);
}

}  // namespace

void prepare_pattern(Playback& pb, int p) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    const bool valid = p >= 0 && p < kPatternCount;
    play.play_pattern = static_cast<int16_t>(valid ? p : -1);
    play.division = 0;
    play.line_cursor = 0;
    play.notes_done = 0;
    ctx.rt.nearest_division = 0;
    play.note_cursor = valid ? ctx.patterns[p].notes : kNoNote;
    ctx.rt.pattern_length = static_cast<int16_t>(valid ? ctx.patterns[p].measure_divisions() : 0);
    play.off_modulus.fill(ctx.rt.pattern_length);
}

bool begin_playback(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    if (ctx.metronome.metronome_on) play.metronome_state = MetronomeState::click_due;
    publish_input_settings(ctx, ctx.rt, clock_sync_in_effect(pb));
    ctx.rt.playing = 1;
    pb.manager.tell_playing(true);
    clock_reset(pb.engine, ctx);
    pb.engine.tick_lead_ns = tick_lead(pb);
    pb.clock_driver = active_driver_id(ctx);
    if (ctx.play_settings.program_sets_enabled && play.play_pattern != -1)
        send_program_set(pb, play.play_pattern);
    if (ctx.mctrl.send_start_stop) {
        send_byte(pb, MIDI_START, ctx.mctrl.clock_ports);
        // Under a tempo source the first 0xF8 goes with the first division.
        if (internal_clock(ctx) && !clock_synced(pb)) send_byte(pb, MIDI_CLOCK, ctx.mctrl.clock_ports);
    }
    raise_foreground_priority();
    hand_over_to_producer(pb);
    if (start_clock(pb)) {
        producer_sync(pb);
        return true;
    }
    end_playback(pb);
    return false;
}

void end_playback(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    clock_stop(pb.engine);  // nothing to stop on the external clock
    if (ctx.mctrl.send_start_stop) send_byte(pb, MIDI_STOP, ctx.mctrl.clock_ports);
    {
        // An input thread on the external clock may be playing a division:
        // it finishes first, and none is played after this.
        std::lock_guard lock(pb.producer_mutex);
        ctx.rt.playing = 0;
    }
    producer_sync(pb);  // the last position and the notes still sounding
    pb.snapshots.release();
    pb.doc = nullptr;
    pb.snapshots.reclaim();
    play.stop_request = 0;
    clock_clear_counters(pb.engine);
    pb.clock_driver = 0;
    notes_off(pb);
    pb.manager.tell_playing(false);
    ctx.rt.nearest_division = 0;
    play.note_cursor = kNoNote;
    play.division = 0;
    play.notes_done = 0;
    play.line_cursor = 0;
    restore_foreground_priority();
}

void retime_playback(Playback& pb) {
    ClockEngine& engine = pb.engine;
    clock_retime(engine, pb.ctx);
    if (clock_synced(pb)) return sync_send_tempo(pb);  // the source's grid gives the timeline
    // The timer thread moves its own timeline; counted by hand, it is moved
    // here, so the counts from now on keep exact ideal times.
    if (!pb.hand_clock || pb.ctx.rt.playing == 0 || !internal_clock(pb.ctx)) return;
    if (engine.counts_per_minute <= 0) return;
    engine.thread.set_timeline(reanchor(engine.thread.timeline(), engine.counters.clock_count,
                                        kNsPerMinute, engine.counts_per_minute));
}

void play_pattern_once(Playback& pb, int p) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    if (ctx.drv.driver_ready != 1 || ctx.rt.playing != 0 || p < 0 || p >= kPatternCount) return;
    const PlayRange saved_range = ctx.play_settings.range();
    ctx.play_settings.set_range(PlayRange::once);
    play.play_display = 0;
    play.queued_pattern = -1;
    prepare_pattern(pb, p);
    if (begin_playback(pb)) {
        while (true) {
            poll_playback(pb);  // counting by hand, this plays the due division
            if (play.stop_request != 0) break;
            if (pb.wait_for_tick) pb.wait_for_tick();
        }
        end_playback(pb);
    }
    play.play_display = 0;
    ctx.play_settings.set_range(saved_range);
}

}  // namespace kadenzo
