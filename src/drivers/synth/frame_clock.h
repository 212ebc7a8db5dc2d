// Which frame of an audio stream is heard at which steady-clock time. The
// audio callback reports when each block starts; small differences from the
// expected pace are callback jitter and move the mapping a little, a large
// one (a stall, an underrun) sets it afresh. Callers supply every time.
#pragma once

#include <cstdint>

namespace kadenzo::drivers {

class FrameClock {
public:
    FrameClock(int sample_rate, int64_t block_ns);

    // Frame 0 starts at `now_ns`.
    void start(int64_t now_ns);
    // The audio callback is about to render the block starting at `frame`.
    void block_started(int64_t frame, int64_t now_ns);
    // The frame that sounds at steady-clock time `ns`.
    int64_t frame_at(int64_t ns) const;

private:
    int sample_rate_;
    int64_t resync_ns_;
    int64_t anchor_ns_ = 0;
    int64_t anchor_frame_ = 0;
};

}  // namespace kadenzo::drivers
