// The "serial" back end: raw MIDI on a serial device at 31250 baud, the
// counterpart of the old serial interfaces. COM n (from the base port handed
// over with DRV_SET_HARDWARE) is /dev/ttyS(n-1); the environment variable
// KADENZO_SERIAL_DEVICE names another device (a USB serial adapter).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"
#include "drivers/core/midi_message.h"

namespace kadenzo::drivers {

// Output leaves at the wire rate, one byte every 320 microseconds, plus the
// "processor delay" of the Special setting between bytes, in steps of 10
// microseconds (the header's default 1 adds 10 us; 255 adds 2.55 ms) for
// receivers that need a pause. Messages from the foreground and from the
// clock thread never mix their bytes; a clock byte (0xF8) goes ahead of
// bytes still waiting, as MIDI allows a real-time byte anywhere.
class SerialBackend final : public DriverBackend {
public:
    static constexpr const char* DEVICE_VARIABLE = "KADENZO_SERIAL_DEVICE";
    static constexpr int64_t BYTE_NS = 320'000;       // 10 bits at 31250 baud
    static constexpr int64_t DELAY_UNIT_NS = 10'000;  // one step of the processor delay
    static constexpr std::size_t QUEUE_BYTES = 1024;
    // DRV_CLOSE lets waiting bytes (a notes-off sweep) out for this long.
    static constexpr int64_t DRAIN_NS = 1'000'000'000;

    // The serial device needs neither a directory nor the program's clock.
    explicit SerialBackend(const BackendOptions& options);
    ~SerialBackend() override;
    SerialBackend(const SerialBackend&) = delete;
    SerialBackend& operator=(const SerialBackend&) = delete;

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

    // The device opened (or tried last).
    std::string device() const;

private:
    int fail(std::string message);
    std::string device_path();
    // A whole message, or nothing when there is no room (the caller repeats).
    int queue(const uint8_t* bytes, std::size_t count, uint16_t port_mask);
    void writer_loop();
    bool next_byte(uint8_t& byte);
    void write_byte(uint8_t byte);
    void reader_loop();
    void pass_input(const uint8_t* bytes, std::size_t count);
    void stop_threads();

    std::mutex open_mutex_;  // open and close
    int base_port_ = 0x3F8;
    int fd_ = -1;
    int wake_fds_[2] = {-1, -1};

    mutable std::mutex state_mutex_;  // error text and device name
    std::string error_;
    std::string device_;

    std::mutex out_mutex_;
    std::condition_variable out_ready_;
    std::deque<uint8_t> out_bytes_;
    std::deque<uint8_t> out_clock_;
    bool accepting_ = false;
    std::atomic<int64_t> drain_deadline_ns_{INT64_MAX};
    std::atomic<int64_t> pause_ns_{0};
    std::thread writer_;

    std::thread reader_;
    InputQueue input_;
    MidiAssembler thru_assembler_;  // the reader thread's alone
    std::atomic<uint8_t> input_mask_{1};
    std::atomic<bool> thru_on_{false};
    std::atomic<uint16_t> thru_ports_{0};
};

}  // namespace kadenzo::drivers
