// The "wavfile" back end: the General MIDI synthesizer rendered into
// "kadenzo.wav", every message placed at the frame of its due time counted
// from DRV_OPEN, so the file is a sample-exact recording of what was sent.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/driver_backend.h"
#include "drivers/midi_message.h"
#include "drivers/synth_renderer.h"
#include "drivers/wav_writer.h"

namespace kadenzo::drivers {

class WavfileBackend final : public DriverBackend {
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

private:
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns);
    void render_to(int64_t frame);
    int fail(std::string message);

    BackendOptions options_;
    std::atomic<bool> open_{false};
    mutable std::mutex mutex_;  // everything below
    std::unique_ptr<SynthRenderer> renderer_;
    WavWriter wav_;
    MidiAssembler assembler_;
    std::filesystem::path bank_path_;
    bool percussion_ = false;
    int64_t open_ns_ = 0;
    std::string error_;
    std::vector<float> scratch_;
};

}  // namespace kadenzo::drivers
