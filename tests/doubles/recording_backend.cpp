// The recording twin of a driver: every call kept in order under one lock, so
// sends from several threads and reads from the input thread all show up.
#include "doubles/recording_backend.h"

#include <utility>

namespace kadenzo::drivers {

// refusals_left_ starts at behaviour.refused_sends and is used up only by sends made while open.
RecordingBackend::RecordingBackend(BackendOptions options, RecordingBehaviour behaviour)
    : options_(std::move(options)), behaviour_(behaviour), refusals_left_(behaviour.refused_sends) {}

// The input callback is cleared before the members are destroyed.
RecordingBackend::~RecordingBackend() { input_.clear_callback(); }

void RecordingLog::add(RecordedCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// adding calls.
std::vector<RecordedCall> RecordingLog::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> RecordingLog::calls(int code) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls_) {
        if (c.code == code) out.push_back(c);
    }
    return out;
}

// A send counts only with result 1; refused sends and sends made while closed stay in calls() but
// are left out here.
std::vector<std::vector<uint8_t>> RecordingLog::accepted_sends() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    for (const RecordedCall& c : calls_) {
        bool is_send = c.code == DRV_SEND_BYTE || c.code == DRV_SEND_2 || c.code == DRV_SEND_3;
        if (is_send && c.result == 1) out.push_back(c.bytes);
    }
    return out;
}

// The result is read before the call is moved into the log.
int RecordingBackend::record(RecordedCall call) {
    int result = call.result;
    log_->add(std::move(call));
    return result;
}

// open_ becomes true only for a configured result of 1; any other value leaves the back end
// closed, so later sends return 0.
int RecordingBackend::open(const void*) {
    int result = behaviour_.open_result;
    {
        std::lock_guard lock(mutex_);
        open_ = result == 1;
    }
    return record({.code = DRV_OPEN, .result = result});
}

int RecordingBackend::close() {
    // Like every back end, no callback runs once DRV_CLOSE has returned.
    input_.clear_callback();
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    return record({.code = DRV_CLOSE, .result = 1});
}

int RecordingBackend::send(std::vector<uint8_t> bytes, int code, uint16_t port_mask,
                           int64_t due_ns) {
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        // Sends while closed, or with refuse_all_sends, return 0 without using up a refusal. For
        // example, with refused_sends 2 and the back end open, the results are 0, 0, then 1 from
        // then on.
        if (open_ && !behaviour_.refuse_all_sends) {
            if (refusals_left_ > 0) {
                --refusals_left_;
            } else {
                result = 1;
            }
        }
    }
    // Every send is logged, accepted or not, with its result, which accepted_sends filters on.
    return record({.code = code, .result = result, .bytes = std::move(bytes),
                   .port_mask = port_mask, .due_ns = due_ns});
}

int RecordingBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    return send({byte}, DRV_SEND_BYTE, port_mask, due_ns);
}

int RecordingBackend::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) {
    return send({status, data}, DRV_SEND_2, port_mask, due_ns);
}

int RecordingBackend::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                             int64_t due_ns) {
    return send({status, data1, data2}, DRV_SEND_3, port_mask, due_ns);
}

int RecordingBackend::read(uint8_t* buffer, int size, uint8_t input_mask) {
    // The requested size goes in arg1 and the count actually read goes in arg2 and result.
    int n = input_.read(buffer, size);
    record({.code = DRV_READ, .result = n, .port_mask = input_mask, .arg1 = size, .arg2 = n});
    return n;
}

int RecordingBackend::input_on(InputCallback callback, uint8_t irq, uint8_t input_mask) {
    input_.set_callback(std::move(callback));
    return record({.code = DRV_INPUT_ON, .result = 1, .port_mask = input_mask, .arg1 = irq});
}

int RecordingBackend::input_off(uint8_t irq, uint8_t input_mask) {
    input_.clear_callback();
    return record({.code = DRV_INPUT_OFF, .result = 1, .port_mask = input_mask, .arg1 = irq});
}

int RecordingBackend::load_bank(const std::filesystem::path& path) {
    return record({.code = DRV_LOAD_BANK, .result = 1, .path = path.string()});
}

int RecordingBackend::set_hardware(int irq, int base_port) {
    return record({.code = DRV_SET_HARDWARE, .result = 1, .arg1 = irq, .arg2 = base_port});
}

int RecordingBackend::set_special(int selector, const uint8_t* value) {
    // A null value is logged with result 0 and arg2 left at 0, never dereferenced.
    if (!value) return record({.code = DRV_SET_SPECIAL, .result = 0, .arg1 = selector});
    return record({.code = DRV_SET_SPECIAL, .result = 1, .arg1 = selector, .arg2 = *value});
}

int RecordingBackend::set_thru(int on, uint16_t port_mask) {
    return record({.code = DRV_SET_THRU, .result = 1, .port_mask = port_mask, .arg1 = on});
}

// Follows the configured open_result, not whether an open was attempted: the message is empty
// exactly when opens succeed.
std::string RecordingBackend::last_error() const {
    std::lock_guard lock(mutex_);
    return behaviour_.open_result == 1 ? std::string() : "the recording driver was told to fail";
}

void RecordingBackend::deliver_input(const std::vector<uint8_t>& bytes) {
    // Does not check open_ and is not logged, so delivered input leaves no entry in the log.
    input_.deliver(bytes.data(), bytes.size());
}

bool RecordingBackend::is_open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace kadenzo::drivers
