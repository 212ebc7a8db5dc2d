// What the two back ends that render the synthesizer off the sound card
// share, the "wavfile" back end and the offline render's: one DRV_OPEN that
// makes the renderer at the back end's sample rate with the instrument bank
// and percussion mode, and one timeline on which a message's frame is its
// due time counted from DRV_OPEN.
#pragma once

#include <cstdint>

#include "drivers/core/driver_backend.h"
#include "drivers/core/midi_message.h"
#include "drivers/synth/synth_output.h"

namespace kadenzo::drivers {

class OfflineSynth : public SynthOutput {
public:
    // DRV_OPEN, under the back end's lock (exclusive): 1 when the renderer
    // is ready or already was.
    int open(const void* params) final;

protected:
    OfflineSynth(BackendOptions options, int sample_rate);

    // The frame of steady-clock time `ns` on the timeline: the time since
    // DRV_OPEN in frames, less the frames left out of it.
    int64_t timeline_frame(int64_t ns) const;

    BackendOptions options_;
    MidiAssembler assembler_;
    // Idle time a back end leaves out of the timeline instead of rendering it.
    int64_t skipped_frames_ = 0;

private:
    int open_renderer();

    int sample_rate_;
    int64_t open_ns_ = 0;
};

}  // namespace kadenzo::drivers
