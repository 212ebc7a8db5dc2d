// The tempo source twin of the tests: the grid and the playing state are the
// test's, requests are kept for it to read.
#pragma once

#include <cstdint>
#include <mutex>

#include "drivers/core/tempo_source.h"

namespace kadenzo::drivers {

// Thread-safe like the real sources.
class ManualTempoSource final : public TempoSource {
public:
    SourceState capture(int64_t now_ns, double quantum) override;
    void set_tempo(double bpm, int64_t at_ns) override;
    void request_playing(bool playing, int64_t at_ns, double quantum) override;
    int peers() const override;

    // The test's side. A tempo change keeps the beat at `at_ns`.
    void set_grid(double tempo_bpm, double beat, int64_t at_ns);
    void change_tempo(double tempo_bpm, int64_t at_ns);
    void set_playing(bool playing, int64_t at_ns);
    void set_peers(int peers);
    double requested_tempo() const;    // 0 when none was asked
    int requested_playing() const;     // -1 none, 0 stop, 1 start
    int64_t requested_at_ns() const;

private:
    mutable std::mutex mutex_;
    SourceState state_ = grid_state();
    static SourceState grid_state() {
        SourceState s;
        s.has_grid = true;
        return s;
    }
    int peers_ = 0;
    double requested_tempo_ = 0.0;
    int requested_playing_ = -1;
    int64_t requested_at_ns_ = 0;
};

}  // namespace kadenzo::drivers
