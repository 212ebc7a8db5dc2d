// The playback objects, the hooks that let the core and the toolkit reach
// them, and the sends every playback part uses.
#include "engine/playback.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "model/context.h"
#include "engine/interface_setup.h"
#include "engine/playback_tick.h"
#include "engine/transport.h"

namespace kadenzo {

namespace {

constexpr int kTickWaitMs = 100;

ClockLinks clock_links(Playback& pb) {
    return ClockLinks{
        [&pb](uint8_t byte, uint16_t ports, int64_t due_ns) {
            const uint16_t id = pb.clock_driver;
            if (id != 0) pb.manager.drv_send_byte(id, byte, ports, due_ns);
        },
        [&pb] { pb.tick_raised(); }};
}

}  // namespace

Playback::Playback(Context& context, PlaybackOptions options)
    : ctx(context),
      manager(std::move(options.manager)),
      engine(context.rt, clock_links(*this)),
      wait_for_tick([this] { sleep_until_tick(kTickWaitMs); }),
      hand_clock(options.hand_clock) {}

Playback::~Playback() {
    sync.source.reset();  // its thread calls into this object
    clock_exit(engine);
    // The drivers close before the engine and the Context go: their input
    // threads count on the one and fill the other.
    manager.drv_unload_all();
    manager.set_external_clock({});
    manager.set_input_wake({});
    ctx.hooks.poll_tick = [](Context&) {};
    ctx.hooks.stop_playback = [](Context&) {};
}

void Playback::tick_raised() {
    if (!hand_clock) run_tick(*this, true);
    // The page loop shows the new position.
    signal_tick();
}

void Playback::signal_tick() {
    {
        // Taken so that a sleeper between its test and its wait cannot miss it.
        std::lock_guard lock(tick_mutex_);
    }
    tick_signal_.notify_all();
    if (wake) wake();
}

void Playback::sleep_until_tick(int timeout_ms) {
    std::unique_lock lock(tick_mutex_);
    tick_signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
        return engine.counters.tick_pending.load() != 0 || ticks_run.load() != ticks_seen;
    });
}

void install_playback(Playback& pb) {
    publish_input_settings(pb.ctx, pb.ctx.rt, clock_sync_in_effect(pb));
    pb.ctx.hooks.poll_tick = [&pb](Context&) { poll_playback(pb); };
    pb.ctx.hooks.stop_playback = [&pb](Context&) { stop_playback(pb); };
    pb.manager.set_external_clock([&pb] { external_clock_count(pb.engine); });
    pb.manager.set_input_wake([&pb] {
        if (pb.wake) pb.wake();
    });
}

void poll_playback(Playback& pb) {
    publish_input_settings(pb.ctx, pb.ctx.rt, clock_sync_in_effect(pb));
    sync_follow(pb);
    ClockCounters& c = pb.engine.counters;
    if (pb.ctx.rt.playing.load() == 0) {
        // An external clock that arrived while playback was being stopped.
        c.tick_pending = 0;
        return;
    }
    publish_document(pb);
    // The page loop's changes (a queued pattern, the range) reach the
    // producer before the division it plays here when counting by hand.
    producer_sync(pb);
    if (!pb.hand_clock || c.tick_pending.load() == 0) return;
    run_tick(pb, true);
    producer_sync(pb);
}

void run_tick(Playback& pb, bool due_only) {
    std::lock_guard lock(pb.producer_mutex);
    if (pb.engine.rt.playing.load() == 0) return;  // stopped while it waited
    if (due_only && pb.engine.counters.tick_pending.load() == 0) return;
    playback_tick(pb);
    pb.ticks_run.fetch_add(1);
}

void publish_document(Playback& pb) {
    // The copy goes into the spare first: most polls find nothing changed,
    // and then nothing is allocated.
    if (!pb.spare_snapshot) pb.spare_snapshot = std::make_unique<PlaySnapshot>();
    take_play_snapshot(pb.ctx, *pb.spare_snapshot);
    const PlaySnapshot* latest = pb.snapshots.latest();
    if (latest == nullptr || !(*latest == *pb.spare_snapshot)) pb.snapshots.publish(std::move(pb.spare_snapshot));
    else pb.snapshots.reclaim();
}

namespace {

// The bits one side changed since the last sync win over the other's.
int16_t merge_display(int16_t page, int16_t set, int16_t cleared) {
    return static_cast<int16_t>((page & ~cleared) | set);
}

}  // namespace

void producer_sync(Playback& pb) {
    std::lock_guard lock(pb.producer_mutex);
    PlayState& shown = pb.ctx.play;
    const PlayState& p = pb.cursor;
    if (pb.display_set & kDisplayPosition) shown.display_division = p.display_division;
    if (pb.display_set & kDisplayScrollScore) shown.display_first_measure = p.display_first_measure;
    shown.play_display = merge_display(shown.play_display, pb.display_set, pb.display_cleared);
    pb.display_set = pb.display_cleared = 0;
    if (p.stop_request != 0) shown.stop_request = p.stop_request;
    shown.play_pattern = p.play_pattern;
    shown.division = p.division;
    shown.line_cursor = p.line_cursor;
    shown.note_cursor = p.note_cursor;
    shown.notes_done = p.notes_done;
    shown.current_measure = p.current_measure;
    shown.metronome_state = p.metronome_state;
    shown.metronome_off_division = p.metronome_off_division;
    shown.off_due = p.off_due;
    shown.off_channel = p.off_channel;
    shown.off_key = p.off_key;
    shown.off_ports = p.off_ports;
    shown.off_modulus = p.off_modulus;
    // What only the page loop changes.
    pb.cursor.play_display = shown.play_display;
    pb.cursor.queued_pattern = shown.queued_pattern;
    pb.cursor.range_start = shown.range_start;
    pb.cursor.range_end = shown.range_end;
    pb.ticks_seen = pb.ticks_run.load();
}

void send_byte(Playback& pb, uint8_t byte, uint16_t port_mask) {
    const uint16_t id = active_driver_id(pb.ctx);
    if (id != 0) pb.manager.drv_send_byte(id, byte, port_mask);
}

void send_2(Playback& pb, uint8_t status, uint8_t data, uint16_t port_mask) {
    const uint16_t id = active_driver_id(pb.ctx);
    if (id != 0) pb.manager.drv_send_2(id, status, data, port_mask);
}

void send_3(Playback& pb, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port_mask) {
    const uint16_t id = active_driver_id(pb.ctx);
    // Only ports 1..8 reach the driver with a three-byte message.
    if (id != 0) pb.manager.drv_send_3(id, status, data1, data2, static_cast<uint8_t>(port_mask));
}

}  // namespace kadenzo
