// The "jack" back end: a native JACK client "Kadenzo" with eight MIDI outputs
// "out_1".."out_8" and eight inputs "in_1".."in_8". Each message is written in
// the process callback at the frame of its due time plus one period, so the
// sending thread's lateness is not heard; input goes to the program in order
// on a thread of its own, and thru is echoed inside the process callback.
#pragma once

#include <jack/jack.h>
#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"
#include "drivers/jack/jack_schedule.h"
#include "drivers/core/midi_message.h"
#include "drivers/core/mpsc_queue.h"

namespace kadenzo::drivers {

// Input comes from the ports of the last DRV_INPUT_ON mask (port 1 before
// any); thru echoes what arrives there to the thru ports, at the same frame.
// Messages for ports 9 to 16 go nowhere (the interface has eight).
class JackBackend final : public DriverBackend {
public:
    static constexpr int PORTS = 8;
    static constexpr const char* CLIENT_NAME = "Kadenzo";

    explicit JackBackend(BackendOptions options);
    ~JackBackend() override;
    JackBackend(const JackBackend&) = delete;
    JackBackend& operator=(const JackBackend&) = delete;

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
    // One period of the server, the room a message sent at its due time has
    // to reach the cycle in which it sounds.
    int64_t latency_ns() const override { return latency_ns_; }

    // The client's name as the server gave it ("Kadenzo", or "Kadenzo-01"
    // when another Kadenzo runs); empty while closed.
    std::string client_name() const;
    // Messages the process callback had no room for (a full port buffer, an
    // input thread far behind), since construction.
    uint64_t lost_messages() const { return lost_writes_ + lost_input_; }
    // Messages handed over too late for the cycle their time falls in (less
    // than one period before that time), since construction: the sender's
    // lateness, as against a cycle the server itself ran late.
    uint64_t handed_late() const { return handed_late_; }

private:
    // Input bytes on their way from the process thread to the input thread.
    struct InputChunk {
        uint8_t length = 0;
        std::array<uint8_t, 15> bytes{};
    };

    int fail(std::string message);
    bool register_ports();
    void release_client();
    void set_period(jack_nframes_t frames, jack_nframes_t rate);
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns);
    int64_t jack_time_ns(int64_t steady_ns) const;

    // The process thread (jack_process.cpp).
    static int process_entry(jack_nframes_t frames, void* self);
    static int buffer_size_entry(jack_nframes_t frames, void* self);
    static void shutdown_entry(void* self);
    int process(jack_nframes_t frames);
    std::span<const CycleWrite> gather_input(jack_nframes_t frames);
    void pass_to_program(const uint8_t* bytes, std::size_t size);

    bool start_input_thread(std::string& reason);
    void stop_input_thread();
    void input_loop();

    BackendOptions options_;
    // Exclusive for open and close, shared for sends: the client lives while
    // any send uses it.
    mutable std::shared_mutex life_mutex_;
    std::atomic<bool> open_{false};
    std::atomic<bool> server_gone_{false};
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, PORTS> out_ports_{};
    std::array<jack_port_t*, PORTS> in_ports_{};
    std::string error_;
    std::atomic<int64_t> latency_ns_{0};
    std::atomic<uint32_t> sample_rate_{0};

    std::mutex assembler_mutex_;
    MidiAssembler assembler_;

    // Senders to the process thread; the process thread alone owns the rest.
    MpscQueue<TimedEvent, 4096> sends_;
    JackSchedule schedule_{8192, 1024};
    std::array<void*, PORTS> out_buffers_{};
    std::vector<CycleWrite> thru_writes_;
    std::atomic<uint64_t> lost_writes_{0};
    std::atomic<uint64_t> handed_late_{0};

    // Process thread to input thread, then on to the program.
    MpscQueue<InputChunk, 4096> input_chunks_;
    std::atomic<uint64_t> lost_input_{0};
    sem_t input_ready_{};
    std::atomic<bool> input_stop_{false};
    std::thread input_thread_;
    InputQueue input_;
    std::atomic<bool> listening_{false};
    std::atomic<uint8_t> input_mask_{1};
    std::atomic<bool> thru_on_{false};
    std::atomic<uint16_t> thru_ports_{0};
};

}  // namespace kadenzo::drivers
