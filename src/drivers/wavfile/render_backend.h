// The back end of the offline render: the General MIDI synthesizer with no
// device and no thread. Every message is placed at the frame of its due time
// counted from DRV_OPEN (on the render's virtual clock), and the render pulls
// the audio itself, as fast as the synthesizer can go. The synthesizer starts
// a voice only at the start of one of its 64-frame blocks, so each message
// goes to the block start nearest its frame (at most 32 frames, 0.67 ms, off)
// rather than to the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "drivers/wavfile/offline_synth.h"
#include "drivers/wavfile/wav_writer.h"

namespace kadenzo::drivers {

class RenderBackend final : public OfflineSynth {
public:
    static constexpr int SAMPLE_RATE = WAV_SAMPLE_RATE;
    static constexpr int BLOCK_FRAMES = 64;
    // The block start nearest `frame`; where the render must pause to apply it.
    static int64_t block_start(int64_t frame) {
        return (frame + BLOCK_FRAMES / 2) / BLOCK_FRAMES * BLOCK_FRAMES;
    }

    explicit RenderBackend(BackendOptions options);
    ~RenderBackend() override;

    int close() override;
    int send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) override;
    std::string last_error() const override { return error_; }

    // The next `frames` frames as interleaved stereo floats; false while closed.
    bool render(float* stereo, int frames);
    // Frames rendered since DRV_OPEN.
    int64_t position() const;
    // The frame of a due time on the back end's clock.
    int64_t frame_at(int64_t due_ns) const;

private:
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) override;
    void exclusive(const std::function<void()>& change) override { change(); }
};

}  // namespace kadenzo::drivers
