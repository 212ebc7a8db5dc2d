// The tempo source twin.
#include "doubles/manual_tempo_source.h"

namespace kadenzo::drivers {

SourceState ManualTempoSource::capture(int64_t now_ns, double) {
    std::lock_guard lock(mutex_);
    SourceState s = state_;
    // The beat moves on from the stored grid point at the stored tempo, with 60e9 ns to a minute:
    // at 120 bpm, 0.5 s later is 500e6 * 120 / 60e9 = 1 beat. Only the copy advances, and the
    // quantum is ignored.
    s.beat += static_cast<double>(now_ns - s.at_ns) * s.tempo_bpm / 60e9;
    s.at_ns = now_ns;
    return s;
}

// The request is only kept; the grid's tempo changes only when the test calls change_tempo.
void ManualTempoSource::set_tempo(double bpm, int64_t at_ns) {
    std::lock_guard lock(mutex_);
    requested_tempo_ = bpm;
    requested_at_ns_ = at_ns;
}

void ManualTempoSource::request_playing(bool playing, int64_t at_ns, double) {
    std::lock_guard lock(mutex_);
    // A request is stored as 1 or 0, so -1 still means none was asked. requested_at_ns_ is shared
    // with set_tempo, so the later request's time wins.
    requested_playing_ = playing ? 1 : 0;
    requested_at_ns_ = at_ns;
}

int ManualTempoSource::peers() const {
    std::lock_guard lock(mutex_);
    return peers_;
}

void ManualTempoSource::set_grid(double tempo_bpm, double beat, int64_t at_ns) {
    std::lock_guard lock(mutex_);
    state_.tempo_bpm = tempo_bpm;
    state_.beat = beat;
    state_.at_ns = at_ns;
}

void ManualTempoSource::change_tempo(double tempo_bpm, int64_t at_ns) {
    {
        std::lock_guard lock(mutex_);
        // Advances at the old tempo, so it must come before tempo_bpm is overwritten.
        state_.beat += static_cast<double>(at_ns - state_.at_ns) * state_.tempo_bpm / 60e9;
        state_.at_ns = at_ns;
        state_.tempo_bpm = tempo_bpm;
    }
    // Runs after the lock is released, so a callback that calls capture or peers does not block on
    // the same non-recursive mutex.
    if (on_change) on_change();
}

void ManualTempoSource::set_playing(bool playing, int64_t at_ns) {
    {
        std::lock_guard lock(mutex_);
        state_.playing = playing;
        state_.playing_at_ns = at_ns;
    }
    if (on_change) on_change();
}

void ManualTempoSource::set_peers(int peers) {
    {
        std::lock_guard lock(mutex_);
        peers_ = peers;
    }
    if (on_change) on_change();
}

double ManualTempoSource::requested_tempo() const {
    std::lock_guard lock(mutex_);
    return requested_tempo_;
}

int ManualTempoSource::requested_playing() const {
    std::lock_guard lock(mutex_);
    return requested_playing_;
}

int64_t ManualTempoSource::requested_at_ns() const {
    std::lock_guard lock(mutex_);
    return requested_at_ns_;
}

}  // namespace kadenzo::drivers
