// The "wavfile" back end: the General MIDI synthesizer rendered into
// "kadenzo.wav", every message placed at the frame of its due time counted
// from DRV_OPEN, so the file is a sample-exact recording of what was sent.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/midi_message.h"
#include "drivers/synth_output.h"
#include "drivers/synth_renderer.h"
#include "drivers/wav_writer.h"

namespace kadenzo::drivers {

class WavfileBackend final : public SynthOutput {
public:
    static constexpr int SAMPLE_RATE = 44100;
    // Rendering stays this far behind the newest message, so a message that
    // arrives a little out of order (the other sending thread) still lands
    // on its own frame.
    static constexpr int64_t REORDER_WINDOW_NS = 50'000'000;
    // At DRV_CLOSE the recording runs on this long after the last message,
    // so its notes can ring out.
    static constexpr int64_t TAIL_NS = 2'000'000'000;

    explicit WavfileBackend(BackendOptions options);
    ~WavfileBackend() override;

    int open(const void* params) override;
    int close() override;
    int send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) override;
    std::string last_error() const override;

private:
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) override;
    void exclusive(const std::function<void()>& change) override;
    void render_to(int64_t frame);

    BackendOptions options_;
    mutable std::mutex mutex_;  // everything below, and the renderer, bank and mode of SynthOutput
    WavWriter wav_;
    MidiAssembler assembler_;
    int64_t open_ns_ = 0;
    std::vector<float> scratch_;
};

}  // namespace kadenzo::drivers
