// The "recording" back end, the twin the tests inspect: it keeps every call of
// the protocol with its arguments, result and due time, and takes input bytes
// from the test as an input thread would. It can be told to refuse opens and
// sends, to stand in for a device that is missing or busy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"

namespace kadenzo::drivers {

// One call as the back end received it. Fields a function code does not use
// stay at their defaults.
struct RecordedCall {
    int code = 0;                // DRV_OPEN .. DRV_INPUT_OFF
    int result = 0;              // what the call returned (AX)
    std::vector<uint8_t> bytes{};  // sends: the message
    uint16_t port_mask = 0;      // sends, thru, read, input on and off
    int64_t due_ns = 0;          // sends
    int arg1 = 0;                // IRQ (hardware, input on/off), thru on, special selector, read size
    int arg2 = 0;                // base port (hardware), special value, bytes read
    std::string path{};          // load bank
};

// How the back end behaves; the defaults make a device that always answers.
struct RecordingBehaviour {
    int open_result = 1;
    int refused_sends = 0;       // this many send attempts return 0 before any is accepted
    bool refuse_all_sends = false;
};

// The calls a back end received, shared so that they can be read after the
// back end itself is gone (unloaded drivers are destroyed).
class RecordingLog {
public:
    void add(RecordedCall call);
    // Every call so far, or those of one function code, in the order received.
    std::vector<RecordedCall> calls() const;
    std::vector<RecordedCall> calls(int code) const;
    // Only the accepted sends, each as its bytes.
    std::vector<std::vector<uint8_t>> accepted_sends() const;

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

class RecordingBackend final : public DriverBackend {
public:
    explicit RecordingBackend(BackendOptions options = {}, RecordingBehaviour behaviour = {});
    ~RecordingBackend() override;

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

    // Input arriving at the device: kept while input is on, then handed to
    // the input callback as the back end's input thread would (call it from
    // a thread of the test's own to have the callback run off the foreground).
    void deliver_input(const std::vector<uint8_t>& bytes);

    bool is_open() const;
    const std::shared_ptr<RecordingLog>& log() const { return log_; }

private:
    int record(RecordedCall call);
    int send(std::vector<uint8_t> bytes, int code, uint16_t port_mask, int64_t due_ns);

    BackendOptions options_;
    RecordingBehaviour behaviour_;
    std::shared_ptr<RecordingLog> log_ = std::make_shared<RecordingLog>();
    mutable std::mutex mutex_;  // the two below
    bool open_ = false;
    int refusals_left_ = 0;
    InputQueue input_;
};

}  // namespace kadenzo::drivers
