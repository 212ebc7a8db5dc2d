// The playback objects the program owns beside its Context: the driver
// manager, the clock engine, the drawing calls transport makes into the
// pages, and the poll every waiting loop runs. Built after the Context and
// destroyed before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "model/lcg.h"
#include "model/play_state.h"
#include "drivers/core/pi_mutex.h"
#include "engine/clock_engine.h"
#include "engine/clock_sync.h"
#include "engine/driver_manager.h"
#include "engine/play_snapshot.h"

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

    // The division producer: whichever thread plays a division (the clock
    // thread, an input thread on the external clock, the page loop for a
    // playback's first division or when counting by hand) does it under
    // producer_mutex, reading only what the members below hold, the shared
    // structure and the driver manager. The page loop takes the mutex for a
    // moment at each poll to exchange the play position (producer_sync); it
    // has priority inheritance, so a real-time thread waiting for it is
    // never held up by a preempted page loop.
    drivers::PiMutex producer_mutex;
    PlayState cursor;              // the play position as the producer keeps it
    Lcg fill_random;               // auto fill's numbers: the producer's own sequence
    SnapshotExchange snapshots;    // the document as the page loop last published it
    std::unique_ptr<PlaySnapshot> spare_snapshot;  // the page loop's next copy
    const PlaySnapshot* doc = nullptr;  // the snapshot the producer reads
    // play_display bits the producer set and cleared since the last sync.
    int16_t display_set = 0;
    int16_t display_cleared = 0;
    // Divisions played since the start of the program.
    std::atomic<uint32_t> ticks_run{0};
    uint32_t ticks_seen = 0;  // the page loop's: ticks_run at its last sync

    // The outside tempo source the clock follows, if any.
    ClockSyncState sync;
    // The driver the producer sends the divisions and the clock thread its
    // 0xF8 to, fixed when a playback starts (0 = none).
    std::atomic<uint16_t> clock_driver{0};
    MarkerSpot marker_drawn;  // what draw_marker drew last
    std::atomic<bool> in_tick{false};  // a division is being played

    // The clock's wake-up: ends wait_for_tick and the foreground's wait.
    void signal_tick();
    // Sleeps until a tick is pending or one was played since the page loop's
    // last sync, or `timeout_ms` pass.
    void sleep_until_tick(int timeout_ms);

    // The clock's "tick raised" (on the thread that raised it): the division
    // is played there at once, never waiting for the page loop (counting by
    // hand, the poll plays it); then the page loop is woken to show it.
    void tick_raised();

private:
    std::mutex tick_mutex_;
    std::condition_variable tick_signal_;
};

// At start-up, before load_interface turns a driver's input on: the
// Context's poll_tick runs poll_playback, its stop_playback stops the page's
// playback, and incoming MIDI clocks count on the clock engine.
void install_playback(Playback& pb);

// The poll of every waiting loop: while playing, publishes the document's
// edits to the producer, plays a due division when counting by hand, and
// brings the producer's play position over into ctx.play (producer_sync).
// A tick raised after playback stopped is dropped.
void poll_playback(Playback& pb);

// The page loop's exchange with the producer, under its mutex: the
// positions, the sounding notes and the display bits the producer changed
// go into ctx.play; the page loop's queued pattern, play range and display
// bits go to the producer.
void producer_sync(Playback& pb);

// Publishes the document as it is now when it differs from the latest
// snapshot (or none was published yet).
void publish_document(Playback& pb);

// Plays a division under the producer's mutex: `due_only` when a tick is
// pending (the clock raised it), else at once (a playback's first division).
void run_tick(Playback& pb, bool due_only);

// Sends through the active driver, placed at the held send time (the
// division's ideal time inside the tick, else now); nothing without a driver.
void send_byte(Playback& pb, uint8_t byte, uint16_t port_mask);
void send_2(Playback& pb, uint8_t status, uint8_t data, uint16_t port_mask);
void send_3(Playback& pb, uint8_t status, uint8_t data1, uint8_t data2, uint16_t port_mask);

}  // namespace kadenzo
