// The playback objects the program owns beside its Context: the driver
// manager, the clock engine, the drawing calls transport makes into the
// pages, and the poll every waiting loop runs. Built after the Context and
// destroyed before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "playback/clock_engine.h"
#include "playback/clock_sync.h"
#include "playback/driver_manager.h"

namespace kadenzo {

struct Context;

// How a pattern button is drawn.
enum class PatternButtonLook { normal, current, queued };

// The play-position marker: the ball over a grid column of the pattern page
// (position = the division) or the marker over a measure cell of the score
// page (position = the column, 0..27, counted from the first visible measure).
struct MarkerSpot {
    int16_t page = -1;  // -1 = nothing drawn
    int16_t position = 0;
};

// What transport and MIDI input draw. The pages fill these in when they
// start; each defaults to nothing, so playback runs without any page.
struct TransportView {
    // The page's "Play" button shown pressed for a moment.
    std::function<void()> press_play;
    // A pattern button of the pattern page in the given look.
    std::function<void(int pattern, PatternButtonLook look)> pattern_button;
    // The number of the current pattern shown on the pattern page.
    std::function<void(int pattern)> show_pattern_number;
    // The whole pattern page redrawn after another pattern became current.
    std::function<void()> redraw_pattern_page;
    // The tempo control of the current page redrawn from `tempo` (its number
    // and its bar, see tempo_bar_length).
    std::function<void()> tempo_control;
    // The marker erased (draw false) or drawn (draw true) at a spot.
    std::function<void(const MarkerSpot& spot, bool draw)> marker;
    // A note recorded from MIDI input, drawn in the pattern page's grid.
    std::function<void(int line, int start, int length, int loudness)> draw_note;
};

struct PlaybackOptions {
    DriverManagerOptions manager;
    // Counting by hand (tests): no timer thread is started. Playback on the
    // internal clock takes the manager's "now" as its start time, runs its
    // first division, and the caller calls clock_interrupt for every count.
    bool hand_clock = false;
};

struct Playback {
    explicit Playback(Context& ctx, PlaybackOptions options = {});
    // Stops the clock and gives the Context's playback hooks back.
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    Context& ctx;
    DriverManager manager;  // before the engine: the clock thread sends through it
    ClockEngine engine;
    TransportView view;
    // The platform's wake-up of the foreground's wait; set before the first
    // playback (the clock and the MIDI input threads call it).
    std::function<void()> wake;
    // What play_pattern_once does while no division is due: by default it
    // sleeps until the clock raises tick_pending (or 100 ms pass). Counting
    // by hand, the test counts here.
    std::function<void()> wait_for_tick;

    bool hand_clock = false;

    // The page loop's hold on everything the playback tick reads and writes
    // (the document, the play state). The page loop takes it once and keeps
    // it while it runs, giving it up only while it waits for input; while
    // it is given up, the thread that raises a tick (the clock thread, or
    // the input thread on the external clock) runs the tick itself, so
    // playback does not wait for the page loop to be scheduled. Never
    // waited for off the page loop: a thread that finds it taken leaves the
    // tick to the page loop's next poll, as without it. Off until
    // hold_foreground (tests that count by hand run everything on one thread).
    void hold_foreground();
    // At program end, before the playback objects go.
    void release_foreground();
    std::mutex& foreground_mutex() { return foreground_mutex_; }
    // A thread other than the page loop runs the tick under the page loop's
    // hold (the clock or an input thread).
    bool off_page_loop() const {
        return foreground_held_.load() && std::this_thread::get_id() != foreground_thread_.load();
    }

    // The outside tempo source the clock follows, if any.
    ClockSyncState sync;
    // The driver the clock thread sends its 0xF8 to, fixed when a playback
    // starts (0 = none).
    std::atomic<uint16_t> clock_driver{0};
    MarkerSpot marker_drawn;  // what draw_marker drew last
    bool in_tick = false;     // playback_tick is running (no nested tick)

    // The clock's wake-up: ends wait_for_tick and the foreground's wait.
    void signal_tick();
    // Sleeps until tick_pending is raised or `timeout_ms` pass.
    void sleep_until_tick(int timeout_ms);

    // The clock's "tick raised" (on the thread that raised it): the tick
    // runs there when the page loop waits, then the page loop is woken.
    void tick_raised();

private:

    std::mutex foreground_mutex_;
    std::atomic<bool> foreground_held_{false};
    std::atomic<std::thread::id> foreground_thread_{};
    std::mutex tick_mutex_;
    std::condition_variable tick_signal_;
};

// At start-up, before load_interface turns a driver's input on: the
// Context's poll_tick runs poll_playback, its stop_playback stops the page's
// playback, and incoming MIDI clocks count on the clock engine.
void install_playback(Playback& pb);

// The poll of every waiting loop: runs the playback tick when one is due.
// A tick raised after playback stopped is dropped.
void poll_playback(Playback& pb);

// Sends through the active driver, placed at the held send time (the
// division's ideal time inside the tick, else now); nothing without a driver.
void send_byte(Playback& pb, uint8_t byte, uint16_t port_mask);
void send_2(Playback& pb, uint8_t status, uint8_t data, uint16_t port_mask);
void send_3(Playback& pb, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port_mask);

}  // namespace kadenzo
