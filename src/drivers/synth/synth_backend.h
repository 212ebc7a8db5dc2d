// The "synth" back end: the General MIDI synthesizer played through the sound
// card with SDL2 audio. Messages are placed at the sample frame of their due
// time plus a constant latency, so the sending thread's lateness is not heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "drivers/synth/frame_clock.h"
#include "drivers/core/midi_message.h"
#include "drivers/synth/synth_output.h"
#include "drivers/synth/synth_renderer.h"

namespace kadenzo::drivers {

class SynthBackend final : public SynthOutput {
public:
    static constexpr int WANTED_RATE = 48000;
    static constexpr int WANTED_FRAMES = 256;
    // Room for a late sending thread on top of one audio block.
    static constexpr int64_t SEND_MARGIN_NS = 20'000'000;

    explicit SynthBackend(BackendOptions options);
    ~SynthBackend() override;

    int open(const void* params) override;
    int close() override;
    int send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) override;
    std::string last_error() const override;
    int64_t latency_ns() const override { return latency_ns_; }

private:
    static void audio_callback(void* self, uint8_t* stream, int length);
    void fill(float* stereo, int frames);
    int open_device();
    void close_device();
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) override;
    void exclusive(const std::function<void()>& change) override;

    BackendOptions options_;
    // Exclusive for open, close and the bank and mode, shared for sends: the
    // renderer (kept in SynthOutput) lives while any send uses it.
    mutable std::shared_mutex life_mutex_;
    uint32_t device_ = 0;
    std::atomic<int64_t> latency_ns_{0};

    // Which frame is heard when: moved by the callback, read by the senders.
    std::mutex frame_clock_mutex_;
    FrameClock frame_clock_{WANTED_RATE, 0};

    std::mutex assembler_mutex_;
    MidiAssembler assembler_;
};

}  // namespace kadenzo::drivers
