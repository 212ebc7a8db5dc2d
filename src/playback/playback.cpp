// The playback objects, the hooks that let the core and the toolkit reach
// them, and the sends every playback part uses.
#include "playback/playback.h"

#include <chrono>

#include "core/context.h"
#include "playback/interface_setup.h"
#include "playback/playback_tick.h"
#include "playback/transport.h"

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
    release_foreground();
    // The drivers close before the engine and the Context go: their input
    // threads count on the one and fill the other.
    manager.drv_unload_all();
    manager.set_external_clock({});
    manager.set_input_wake({});
    ctx.hooks.poll_tick = [](Context&) {};
    ctx.hooks.stop_playback = [](Context&) {};
}

void Playback::hold_foreground() {
    if (foreground_held_) return;
    foreground_mutex_.lock();
    foreground_thread_ = std::this_thread::get_id();
    foreground_held_ = true;
}

void Playback::release_foreground() {
    if (!foreground_held_ || foreground_thread_ != std::this_thread::get_id()) return;
    foreground_held_ = false;
    foreground_mutex_.unlock();
}

void Playback::tick_raised() {
    // The page loop's own thread counts too (the clock bytes that came
    // before a playback started): it holds the lock already.
    if (foreground_held_ && std::this_thread::get_id() != foreground_thread_ && foreground_mutex_.try_lock()) {
        std::lock_guard held(foreground_mutex_, std::adopt_lock);
        poll_playback(*this);
    }
    // The page loop shows the new position, or runs the tick itself.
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
    tick_signal_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [this] { return engine.counters.tick_pending.load() != 0; });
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
    if (c.tick_pending.load() == 0 || pb.in_tick) return;
    if (pb.ctx.rt.playing.load() == 0) {
        // An external clock that arrived while playback was being stopped.
        c.tick_pending = 0;
        return;
    }
    playback_tick(pb);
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
