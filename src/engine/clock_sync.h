// Following an outside tempo source (Ableton Link, JACK transport) with the
// clock engine: the internal clock counts on the source's beat grid, so a
// measure starts on the source's downbeat (quantum = the playing pattern's
// beats); the source's tempo changes are followed and shown; Kadenzo's tempo
// changes go to the source; start and stop are shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/startup_options.h"
#include "drivers/core/tempo_source.h"

namespace kadenzo {

struct Playback;

struct ClockSyncState {
    // Makes the source of a choice; the program's joins Link or the JACK
    // transport, a test's gives a twin. Null with the reason when refused.
    using Opener = std::function<std::unique_ptr<drivers::TempoSource>(
        ClockSync choice, double bpm, std::function<void()> on_change, std::string& reason)>;

    ClockSync choice = ClockSync::none;  // in effect; none = the document's clock
    std::unique_ptr<drivers::TempoSource> source;
    Opener open;
    // Whether Kadenzo may be the JACK transport's timebase master (the
    // opener reads it; set_timebase_master changes it while open).
    bool timebase_master = true;
    // Keeps the choices made in the dialog in kadenzo.ini (empty: not kept).
    std::function<void(ClockSync, bool timebase_master)> keep;

    // Set by the source's thread: something changed, look at once.
    std::atomic<bool> changed{false};
    int64_t next_look_ns = 0;
    // The running synced playback: clock count anchor_count is on the
    // source's beat anchor_beat.
    bool following = false;
    double anchor_beat = 0.0;
    uint32_t anchor_count = 1;
    double quantum = 4.0;
    // The source's pace at the last look, a count's length in ns: a new
    // pace is a tempo change, taken at once; a phase error alone is slewed.
    double source_period_ns = 1.0;
    // What the last look saw.
    double tempo_bpm = 0.0;
    bool source_playing = false;
    int peers = -1;
    bool relocated = false;     // the transport moved under the playback
    int64_t stop_at_ns = -1;    // the downbeat a stop by the source takes effect at
    int64_t own_start_ns = -1;  // the moment Kadenzo's own start was asked for
    bool tempo_to_show = false; // the tempo control shows an old tempo
    bool acting = false;        // the follower itself drives transport
    int peers_shown = -1;       // the peers the pages' box shows; -1 no box
};

// Opens the source of `choice` in place of the one open (none closes it):
// "" when done, else why it was refused (the previous choice then stays).
std::string choose_clock_sync(Playback& pb, ClockSync choice);

// Lets Kadenzo be the JACK transport's timebase master, or not; an open
// transport registers or leaves at once.
void set_timebase_master(Playback& pb, bool on);

// A tempo source drives the clock.
bool clock_synced(const Playback& pb);
// The source that drives the clock, none when the document's clock does.
ClockSync clock_sync_in_effect(const Playback& pb);

// begin_playback's start of the clock under a source: the first division on
// the source's next downbeat. False when the clock could not start.
bool sync_start_clock(Playback& pb);

// Kadenzo's own start or stop of the shared transport (Space, Play). A start
// is played when the source plays, on its next downbeat.
void sync_request_playing(Playback& pb, bool playing);

// After Kadenzo's tempo changed: the source takes it, the clock follows.
void sync_send_tempo(Playback& pb);

// From poll_playback: a look at the source (at once after a change, else
// every few milliseconds): its tempo taken, the clock's timeline moved
// onto its grid.
void sync_follow(Playback& pb);

// The Link peers the pages show: the count while the clock follows Link,
// else -1 (no box).
int link_peers_to_show(const Playback& pb);

// From the page loops: a start or stop by the source starts or stops the
// page's playback (a stop on the next downbeat), a relocated transport
// restarts it on the next downbeat, and a followed tempo is shown.
void sync_transport_poll(Playback& pb);

}  // namespace kadenzo
