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

#include "drivers/driver_backend.h"
#include "drivers/frame_clock.h"
#include "drivers/midi_message.h"
#include "drivers/synth_renderer.h"

namespace kadenzo::drivers {

class SynthBackend final : public DriverBackend {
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
    int send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) override;
    int send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
               int64_t due_ns) override;
    int read(uint8_t* buffer, int size, uint8_t input_mask) override;
    int input_on(InputCallback callback, uint8_t irq, uint8_t input_mask) override;
    int load_bank(const std::filesystem::path& path) override;
    int set_hardware(int irq, int base_port) override;
    int set_special(int selector, const uint8_t* value) override;
    int set_thru(int on, uint16_t port_mask) override;
    int input_off(uint8_t irq, uint8_t input_mask) override;
    std::string last_error() const override;
    int64_t latency_ns() const override { return latency_ns_; }

private:
    static void audio_callback(void* self, uint8_t* stream, int length);
    void fill(float* stereo, int frames);
    int open_device();
    void close_device();
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns);
    int fail(std::string message);

    BackendOptions options_;
    std::atomic<bool> open_{false};
    // Exclusive for open and close, shared for sends: the renderer lives
    // while any send uses it.
    mutable std::shared_mutex life_mutex_;
    uint32_t device_ = 0;
    std::unique_ptr<SynthRenderer> renderer_;
    std::filesystem::path bank_path_;
    bool percussion_ = false;
    std::string error_;
    std::atomic<int64_t> latency_ns_{0};

    // Which frame is heard when: moved by the callback, read by the senders.
    std::mutex frame_clock_mutex_;
    FrameClock frame_clock_{WANTED_RATE, 0};

    std::mutex assembler_mutex_;
    MidiAssembler assembler_;
};

}  // namespace kadenzo::drivers
