// JACK transport behind the tempo source interface.
#include "drivers/jack/jack_transport.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <atomic>

#include "drivers/core/driver_backend.h"  // steady_now_ns
#include "drivers/jack/jack_client.h"

namespace kadenzo::drivers {

namespace {

// Ticks per beat in the BBT positions given as timebase master, so tick 960 is half a beat.
constexpr double kTicksPerBeat = 1920.0;

class JackTransport final : public TempoSource {
public:
    // Every callback and the master request are in place before jack_activate, so the running
    // client never lacks one; the object takes over the client and closes it in the destructor.
    JackTransport(jack_client_t* client, double bpm, bool master, std::function<void()> notify)
        : client_(client), bpm_(bpm) {
        on_change = std::move(notify);
        // A slow-sync client hears of every start and relocation at once.
        jack_set_sync_callback(client_, &JackTransport::sync, this);
        jack_on_shutdown(client_, &JackTransport::shutdown, this);
        set_timebase_master(master);
        jack_activate(client_);
    }
    // The timebase is released only when this client holds it, and the client is deactivated
    // before it is closed.
    ~JackTransport() override {
        if (master_) jack_release_timebase(client_);
        jack_deactivate(client_);
        jack_client_close(client_);
    }

    SourceState capture(int64_t now_ns, double) override {
        SourceState s;
        // After a server shutdown the default, not rolling, state is returned without touching the
        // client.
        if (gone_) return s;
        jack_position_t pos{};
        const jack_transport_state_t state = jack_transport_query(client_, &pos);
        TransportPosition& t = s.transport;
        t.rolling = state == JackTransportRolling;
        t.frame = pos.frame;
        t.frame_rate = pos.frame_rate;
        // Bar, beat, tick and tempo are copied only when a timebase master supplied them;
        // otherwise they keep their defaults.
        t.bbt_valid = (pos.valid & JackPositionBBT) != 0;
        if (t.bbt_valid) {
            t.bar = pos.bar;
            t.beat = pos.beat;
            t.tick = pos.tick;
            t.ticks_per_beat = pos.ticks_per_beat;
            t.beats_per_bar = pos.beats_per_bar;
            t.bpm = pos.beats_per_minute;
        }
        // The position is that of the cycle's first frame; jack_get_time
        // tells how long ago that was.
        const int64_t ago_us = static_cast<int64_t>(jack_get_time()) - static_cast<int64_t>(pos.usecs);
        // For example, with jack_get_time at 1,005,000 us and pos.usecs at 1,000,000 us, the cycle
        // began 5 ms ago and at_ns is now_ns minus 5,000,000; a zero usecs leaves it at now_ns.
        t.at_ns = now_ns - (pos.usecs != 0 ? ago_us * 1000 : 0);
        s.playing = t.rolling;
        s.playing_at_ns = t.at_ns;
        s.at_ns = t.at_ns;
        return s;
    }

    // The new tempo is only stored; the timebase callback picks it up in its next cycle, and the
    // change time is ignored.
    void set_tempo(double bpm, int64_t) override { bpm_ = bpm; }
    void set_meter(double beats_per_bar) override { beats_per_bar_ = beats_per_bar; }

    // Conditionally: a timebase master already there stays the master.
    void set_timebase_master(bool on) override {
        if (gone_ || on == master_) return;
        if (on) {
            // The 1 asks for the conditional form, so master_ becomes true only when no other
            // master held the timebase and the call returned 0.
            master_ = jack_set_timebase_callback(client_, 1, &JackTransport::timebase, this) == 0;
        } else {
            jack_release_timebase(client_);
            master_ = false;
        }
    }

    void request_playing(bool playing, int64_t, double) override {
        if (gone_) return;
        if (playing)
            jack_transport_start(client_);
        else
            jack_transport_stop(client_);
    }

    // -1 reports that this source has no count of peers.
    int peers() const override { return -1; }

private:
    void changed() {
        if (on_change) on_change();
    }

    static int sync(jack_transport_state_t, jack_position_t*, void* self) {
        static_cast<JackTransport*>(self)->changed();
        // Returning 1 means the transport never waits on this client, and each start or relocation
        // is passed on through on_change.
        return 1;  // ready at once
    }

    static void shutdown(void* self) {
        auto* t = static_cast<JackTransport*>(self);
        // gone_ makes every later capture, master change and play request return without using the
        // client.
        t->gone_ = true;
        t->changed();
    }

    // Runs in the process thread: the beats go on from the last cycle at the
    // tempo now given, so a tempo change never moves the bar; a relocation
    // starts them afresh from the frame.
    static void timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int new_pos, void* self) {
        auto* t = static_cast<JackTransport*>(self);
        const double bpm = t->bpm_.load();
        // A frame rate of zero would divide by zero, so 48000 is assumed.
        const double rate = pos->frame_rate > 0 ? pos->frame_rate : 48000.0;
        double beats = pos->frame / rate * bpm / 60.0;
        if (!new_pos && pos->frame >= t->last_frame_)
            beats = t->last_beats_ + (pos->frame - t->last_frame_) / rate * bpm / 60.0;
        t->last_frame_ = pos->frame;
        t->last_beats_ = beats;
        const TransportPosition p = transport_bbt(beats, bpm, t->beats_per_bar_.load(), kTicksPerBeat);
        pos->valid = JackPositionBBT;
        pos->bar = p.bar;
        pos->beat = p.beat;
        pos->tick = p.tick;
        // For bar 3 with 4 beats per bar at 1920 ticks per beat this is 2 * 4 * 1920 = 15360.
        pos->bar_start_tick = (p.bar - 1) * p.beats_per_bar * p.ticks_per_beat;
        pos->beats_per_bar = static_cast<float>(p.beats_per_bar);
        pos->beat_type = 4.0f;
        pos->ticks_per_beat = p.ticks_per_beat;
        pos->beats_per_minute = bpm;
    }

    jack_client_t* client_;
    std::atomic<double> bpm_;
    std::atomic<double> beats_per_bar_{4.0};
    std::atomic<bool> gone_{false};
    bool master_ = false;
    // The timebase callback's own, on the process thread only.
    jack_nframes_t last_frame_ = 0;
    double last_beats_ = 0.0;
};

}  // namespace

std::unique_ptr<TempoSource> open_jack_transport(double bpm, bool timebase_master, std::function<void()> on_change,
                                                 std::string& reason) {
    jack_status_t status{};
    // The client is opened without starting a server; JackServerFailed in the status tells no
    // server apart from any other refusal.
    jack_client_t* client = open_quiet_jack_client("Kadenzo Transport", status);
    if (client == nullptr) {
        reason = (status & JackServerFailed) != 0 ? "No JACK server is running" : "Can't connect to the JACK server";
        return nullptr;
    }
    return std::make_unique<JackTransport>(client, bpm, timebase_master, std::move(on_change));
}

}  // namespace kadenzo::drivers
