// An outside tempo source the clock follows: an Ableton Link session or the
// JACK transport (the tests' twin is in tests/doubles). A source reports its
// beat grid and whether it plays, takes tempo and start/stop requests, and
// tells of changes through a callback on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kadenzo::drivers {

// A JACK transport position, as the transport reports it at the start of
// its cycle, with the steady-clock time `at_ns` of that frame.
struct TransportPosition {
    bool rolling = false;
    uint64_t frame = 0;
    uint32_t frame_rate = 48000;
    bool bbt_valid = false;  // a timebase master gives bar, beat, tick and tempo
    int32_t bar = 1;         // 1-based, as JACK counts them
    int32_t beat = 1;        // 1-based
    int32_t tick = 0;
    double ticks_per_beat = 1920.0;
    double beats_per_bar = 4.0;
    double bpm = 120.0;
    int64_t at_ns = 0;
};

// A timebase master's bar, beat and tick for a transport `beats` beats from
// its start (frame 0), in measures of `beats_per_bar` beats at `bpm`.
TransportPosition transport_bbt(double beats, double bpm, double beats_per_bar, double ticks_per_beat);

// What a source says at one moment.
struct SourceState {
    // A session grid (Link): `beat` at steady-clock `at_ns` at `tempo_bpm`,
    // its phase shared with the peers for the quantum asked for.
    bool has_grid = false;
    double tempo_bpm = 120.0;
    double beat = 0.0;
    int64_t at_ns = 0;
    // Else a transport position (JACK), a grid only with a timebase master.
    TransportPosition transport;
    bool playing = false;
    int64_t playing_at_ns = 0;  // when it started or stopped playing
};

class TempoSource {
public:
    virtual ~TempoSource() = default;
    // The source now; beats in phase with `quantum` beats.
    virtual SourceState capture(int64_t now_ns, double quantum) = 0;
    // Kadenzo's tempo for the source, from at_ns (ignored by a transport
    // without a timebase master of Kadenzo's).
    virtual void set_tempo(double bpm, int64_t at_ns) = 0;
    // Kadenzo's meter, for a timebase master.
    virtual void set_meter(double beats_per_bar) { (void)beats_per_bar; }
    // Whether Kadenzo gives bar, beat and tick when no other program does
    // (the JACK transport's timebase master); off, it never registers as one.
    virtual void set_timebase_master(bool on) { (void)on; }
    // Starts or stops the shared transport; a start lands on the next
    // downbeat of `quantum` beats where the source can place it.
    virtual void request_playing(bool playing, int64_t at_ns, double quantum) = 0;
    // Peers in the session besides Kadenzo; -1 for a source without peers.
    virtual int peers() const = 0;
    // Called on the source's own thread when tempo, peers or start/stop
    // change. Set when the source is made, before its thread runs.
    std::function<void()> on_change;
};

}  // namespace kadenzo::drivers
