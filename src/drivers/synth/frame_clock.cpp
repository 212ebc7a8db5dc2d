// The frame/time mapping of the sound-card synthesizer.
#include "drivers/synth/frame_clock.h"

#include <algorithm>

#include "drivers/synth/synth_renderer.h"

namespace kadenzo::drivers {

namespace {
// One sixteenth of each difference is taken: enough to follow a sound card
// whose crystal runs a little fast or slow, little enough to smooth jitter.
constexpr int64_t SMOOTHING = 16;
constexpr int64_t MIN_RESYNC_NS = 50'000'000;
}  // namespace

FrameClock::FrameClock(int sample_rate, int64_t block_ns)
    : sample_rate_(sample_rate), resync_ns_(std::max(MIN_RESYNC_NS, 4 * block_ns)) {}

void FrameClock::start(int64_t now_ns) {
    anchor_ns_ = now_ns;
    anchor_frame_ = 0;
}

void FrameClock::block_started(int64_t frame, int64_t now_ns) {
    int64_t expected = anchor_ns_ + frames_to_ns(frame - anchor_frame_, sample_rate_);
    int64_t difference = now_ns - expected;
    bool stalled = difference > resync_ns_ || difference < -resync_ns_;
    anchor_ns_ = stalled ? now_ns : expected + difference / SMOOTHING;
    anchor_frame_ = frame;
}

int64_t FrameClock::frame_at(int64_t ns) const {
    return anchor_frame_ + ns_to_frames(ns - anchor_ns_, sample_rate_);
}

}  // namespace kadenzo::drivers
