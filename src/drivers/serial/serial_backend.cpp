// The serial MIDI driver: a writer thread that paces the bytes on the wire,
// and a reader thread that passes input on (and echoes it for thru). Both
// sleep in the kernel; DRV_CLOSE wakes them through a condition variable and
// a wake-up pipe.
#include "drivers/serial/serial_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "drivers/core/driver_thread.h"
#include "drivers/core/file_descriptor.h"
#include "drivers/serial/serial_port.h"

namespace kadenzo::drivers {

namespace {

constexpr uint8_t CLOCK_BYTE = 0xF8;

void sleep_until(int64_t ns) {
    timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace

SerialBackend::SerialBackend(const BackendOptions&) {}

SerialBackend::~SerialBackend() { close(); }

int SerialBackend::fail(std::string message) {
    std::lock_guard lock(state_mutex_);
    error_ = std::move(message);
    return 0;
}

std::string SerialBackend::device_path() {
    const char* chosen = std::getenv(DEVICE_VARIABLE);
    if (chosen && *chosen) return chosen;
    auto com = com_port_at(base_port_);
    if (!com) {
        char text[96];
        std::snprintf(text, sizeof text, "no COM port at base port %x (set %s to the device)",
                      static_cast<unsigned>(base_port_), DEVICE_VARIABLE);
        fail(text);
        return "";
    }
    return com_device(*com);
}

int SerialBackend::open(const void*) {
    std::lock_guard lock(open_mutex_);
    if (fd_ >= 0) return 1;
    std::string path = device_path();
    if (path.empty()) return 0;
    std::string error;
    int fd = open_midi_serial(path, error);
    {
        std::lock_guard state(state_mutex_);
        device_ = path;
        error_ = error;
    }
    if (fd < 0) return 0;
    if (::pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return fail(std::string("can't start the serial input: ") + std::strerror(errno));
    }
    fd_ = fd;
    {
        std::lock_guard out(out_mutex_);
        out_bytes_.clear();
        out_clock_.clear();
        accepting_ = true;
    }
    drain_deadline_ns_ = INT64_MAX;
    thru_assembler_ = MidiAssembler{};
    std::string reason;
    if (start_driver_thread(writer_, "serial output thread", reason, [this] { writer_loop(); })) {
        if (start_driver_thread(reader_, "serial input thread", reason, [this] { reader_loop(); })) return 1;
        {
            std::lock_guard out(out_mutex_);
            accepting_ = false;
        }
        out_ready_.notify_all();
        writer_.join();
    }
    close_fd(fd_);
    close_fd(wake_fds_[0]);
    close_fd(wake_fds_[1]);
    return fail(reason);
}

int SerialBackend::close() {
    std::lock_guard lock(open_mutex_);
    if (fd_ < 0) return 1;
    stop_threads();
    input_.clear_callback();
    close_fd(fd_);
    close_fd(wake_fds_[0]);
    close_fd(wake_fds_[1]);
    return 1;
}

void SerialBackend::stop_threads() {
    uint8_t wake = 1;
    while (::write(wake_fds_[1], &wake, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    // The reader no longer echoes: what waits now is all there is to send.
    drain_deadline_ns_ = steady_now_ns() + DRAIN_NS;
    {
        std::lock_guard out(out_mutex_);
        accepting_ = false;
    }
    out_ready_.notify_all();
    writer_.join();
}

int SerialBackend::queue(const uint8_t* bytes, std::size_t count, uint16_t port_mask) {
    std::unique_lock lock(out_mutex_);
    if (!accepting_) return 0;
    if (!(port_mask & 1)) return 1;  // the interface has one output port
    if (count == 1 && bytes[0] == CLOCK_BYTE) {
        if (out_clock_.size() >= QUEUE_BYTES) return 0;
        out_clock_.push_back(CLOCK_BYTE);
    } else {
        if (out_bytes_.size() + count > QUEUE_BYTES) return 0;
        out_bytes_.insert(out_bytes_.end(), bytes, bytes + count);
    }
    lock.unlock();
    out_ready_.notify_one();
    return 1;
}

int SerialBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t) {
    return queue(&byte, 1, port_mask);
}

int SerialBackend::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t) {
    const uint8_t bytes[2] = {status, data};
    return queue(bytes, 2, port_mask);
}

int SerialBackend::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                          int64_t) {
    const uint8_t bytes[3] = {status, data1, data2};
    return queue(bytes, 3, port_mask);
}

// Waits for a byte; clock bytes first. False once closing has sent everything
// (or run out of time).
bool SerialBackend::next_byte(uint8_t& byte) {
    std::unique_lock lock(out_mutex_);
    out_ready_.wait(lock, [&] { return !out_clock_.empty() || !out_bytes_.empty() || !accepting_; });
    if (!accepting_ && steady_now_ns() > drain_deadline_ns_) return false;
    std::deque<uint8_t>& from = out_clock_.empty() ? out_bytes_ : out_clock_;
    if (from.empty()) return false;
    byte = from.front();
    from.pop_front();
    return true;
}

void SerialBackend::writer_loop() {
    int64_t next_ns = 0;
    for (;;) {
        {
            // The pause first, so that a clock byte sent meanwhile goes next.
            std::unique_lock lock(out_mutex_);
            out_ready_.wait(lock, [&] { return !out_clock_.empty() || !out_bytes_.empty() || !accepting_; });
        }
        if (steady_now_ns() < next_ns) sleep_until(next_ns);
        uint8_t byte;
        if (!next_byte(byte)) return;
        write_byte(byte);
        // The byte needs its time on the wire before the next one is handed
        // to the device, then the processor delay.
        next_ns = steady_now_ns() + BYTE_NS + pause_ns_;
    }
}

void SerialBackend::write_byte(uint8_t byte) {
    for (;;) {
        ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1) return;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The device's buffer is full (nobody reads the other end).
            if (steady_now_ns() > drain_deadline_ns_) return;
            pollfd out{fd_, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        fail("can't write to " + device() + ": " + std::strerror(n < 0 ? errno : EIO));
        return;  // the byte is lost; later ones are tried again
    }
}

void SerialBackend::reader_loop() {
    uint8_t buffer[256];
    bool device_open = true;  // false once the device has hung up
    for (;;) {
        pollfd fds[2] = {{wake_fds_[0], POLLIN, 0}, {device_open ? fd_ : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        if (fds[1].revents == 0) continue;
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            pass_input(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            fail("input from " + device() + " ended");
            device_open = false;
        }
    }
}

// Thru echoes whole messages, so that they never mix with the program's own
// bytes (system exclusive is not echoed).
void SerialBackend::pass_input(const uint8_t* bytes, std::size_t count) {
    if (thru_on_) {
        for (std::size_t i = 0; i < count; ++i) {
            if (auto m = thru_assembler_.feed(bytes[i])) queue(m->bytes.data(), m->length, thru_ports_);
        }
    }
    if (input_mask_ & 1) input_.deliver(bytes, count);
}

int SerialBackend::read(uint8_t* buffer, int size, uint8_t) { return input_.read(buffer, size); }

int SerialBackend::input_on(InputCallback callback, uint8_t, uint8_t input_mask) {
    input_mask_ = input_mask;
    input_.set_callback(std::move(callback));
    return 1;
}

int SerialBackend::input_off(uint8_t, uint8_t) {
    input_.clear_callback();
    return 1;
}

int SerialBackend::load_bank(const std::filesystem::path&) { return 1; }

int SerialBackend::set_hardware(int, int base_port) {
    base_port_ = base_port;
    return 1;
}

int SerialBackend::set_special(int, const uint8_t* value) {
    if (!value) return 0;
    pause_ns_ = int64_t{*value} * DELAY_UNIT_NS;
    return 1;
}

int SerialBackend::set_thru(int on, uint16_t port_mask) {
    thru_ports_ = port_mask;
    thru_on_ = on != 0;
    return 1;
}

std::string SerialBackend::last_error() const {
    std::lock_guard lock(state_mutex_);
    return error_;
}

std::string SerialBackend::device() const {
    std::lock_guard lock(state_mutex_);
    return device_;
}

}  // namespace kadenzo::drivers
