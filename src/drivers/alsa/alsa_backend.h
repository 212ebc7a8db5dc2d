// The "alsa" back end: an ALSA sequencer client "Kadenzo" with eight output
// ports "out_1".."out_8" and eight input ports "in_1".."in_8" that other
// programs and MIDI hardware subscribe to. Output is direct (delivered at
// once, not scheduled); input is read on a thread of its own, which also
// echoes it to the thru ports.
#pragma once

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "drivers/alsa/alsa_codec.h"
#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"
#include "drivers/core/midi_message.h"

namespace kadenzo::drivers {

// The ALSA library writes error lines of its own to standard error (a
// machine without a sound card gives several, also through SDL's audio).
// Every back end says why it failed in one line through last_error, so the
// program drops them before it makes its first back end.
void drop_alsa_library_errors();

// Input comes from the ports of the last DRV_INPUT_ON mask (port 1 before
// any); thru echoes what arrives there to the thru ports.
class AlsaBackend final : public DriverBackend {
public:
    static constexpr int PORTS = 8;
    static constexpr const char* CLIENT_NAME = "Kadenzo";

    // The sequencer needs neither a directory nor the program's clock.
    explicit AlsaBackend(const BackendOptions& options);
    ~AlsaBackend() override;
    AlsaBackend(const AlsaBackend&) = delete;
    AlsaBackend& operator=(const AlsaBackend&) = delete;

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
    int fail(std::string message);
    bool create_ports();
    void release();
    int send(const MidiMessage& message, uint16_t port_mask);
    int output(snd_seq_event_t& event, uint16_t port_mask);
    void input_loop();
    void take_event(snd_seq_event_t& event);

    // Exclusive for open and close, shared for sends (the input thread ends
    // before close releases the handle).
    mutable std::shared_mutex life_mutex_;
    std::atomic<bool> open_{false};
    snd_seq_t* seq_ = nullptr;
    std::array<int, PORTS> out_ports_{};
    std::array<int, PORTS> in_ports_{};
    std::string error_;

    std::mutex output_mutex_;  // the encoder and the output side of the handle
    AlsaCodec codec_;
    std::mutex assembler_mutex_;
    MidiAssembler assembler_;

    int wake_fds_[2] = {-1, -1};
    std::thread input_thread_;
    InputQueue input_;
    std::atomic<bool> listening_{false};
    std::atomic<uint8_t> input_mask_{1};
    std::atomic<bool> thru_on_{false};
    std::atomic<uint16_t> thru_ports_{0};
};

}  // namespace kadenzo::drivers
