// The monitor driver. Every open of a pipe is non-blocking, so DRV_OPEN never
// waits for a writer or a reader; the input thread sleeps in poll() on the
// input pipe and a wake-up pipe (through which DRV_CLOSE ends it and new log
// lines ask to be written), and writes the log a moment after lines came.
#include "drivers/monitor/monitor_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "drivers/core/driver_thread.h"
#include "drivers/core/file_descriptor.h"

namespace kadenzo::drivers {

namespace {

constexpr const char* LOG_NAME = "kadenzo-midi.log";
constexpr const char* PREVIOUS_LOG_SUFFIX = ".1";
constexpr const char* PIPE_NAME = "kadenzo-midi.in";
// How long a written line may wait for its flush.
constexpr int FLUSH_DELAY_MS = 20;
// Lines kept for a pipe's reader that is slow to take them; beyond this they
// are dropped.
constexpr std::size_t MAX_UNWRITTEN = 1 << 20;

// One log line: the time, kind and mask, at most a read's 256 bytes, the
// handed time and the newline.
constexpr std::size_t kMaxLineBytes = 256;
constexpr std::size_t kMaxLineSize = 64 + 3 * kMaxLineBytes;

// Whole microseconds, rounded down also before the opening moment.
int64_t floor_us(int64_t ns) { return ns >= 0 ? ns / 1000 : -((-ns + 999) / 1000); }

// A write that never ends the process with SIGPIPE when the log is a pipe
// whose reader has gone: the signal is held back for this thread during the
// write and taken away again if the write raised it.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipe_signal;
    sigset_t old_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, size);
    const int write_errno = errno;
    if (n < 0 && write_errno == EPIPE && !was_pending) {
        const timespec no_wait{};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = write_errno;
    return n;
}

// A fresh log: an earlier log file is kept under the name with ".1". A
// named pipe is opened only when a reader is there (never waiting for one).
int open_log(const std::filesystem::path& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const std::string previous = path.string() + PREVIOUS_LOG_SUFFIX;
        ::rename(path.c_str(), previous.c_str());  // if it fails, the old log is started afresh
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno == ENXIO)
        error = "can't write " + path.string() + ": it is a named pipe that no program reads";
    else
        error = "can't write " + path.string() + ": " + std::strerror(errno);
    return -1;
}

}  // namespace

MonitorBackend::MonitorBackend(BackendOptions options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = steady_now_ns;
}

MonitorBackend::~MonitorBackend() { close(); }

int MonitorBackend::open(const void*) {
    std::lock_guard lock(open_mutex_);
    if (open_) return 1;
    std::string error;
    const int log = open_log(options_.directory / LOG_NAME, error);
    {
        std::lock_guard log_lock(log_mutex_);
        error_ = error;
        if (log < 0) return 0;
        open_ns_ = options_.clock();
        log_fd_ = log;
        unwritten_.clear();
        writing_.clear();
        lines_dropped_ = false;
        unwritten_.reserve(MAX_UNWRITTEN);
        writing_.reserve(MAX_UNWRITTEN);
    }
    char text[224];
    std::snprintf(text, sizeof text,
                  "opened (IRQ %d, base port %x); time_us since open, ideal = due time of "
                  "a send, thru = arrival of echoed input; port mask; bytes; handed = "
                  "time_us the send reached the driver",
                  irq_, base_port_);
    log_remark(text);
    if (!start_input()) {
        std::lock_guard log_lock(log_mutex_);
        close_fd(log_fd_);
        unwritten_.clear();
        return 0;
    }
    open_ = true;
    return 1;
}

int MonitorBackend::close() {
    std::lock_guard lock(open_mutex_);
    if (!open_) return 1;
    open_ = false;
    stop_input();
    input_.clear_callback();
    log_remark("closed");
    std::lock_guard log_lock(log_mutex_);
    close_fd(log_fd_);
    unwritten_.clear();
    return 1;
}

bool MonitorBackend::start_input() {
    std::filesystem::path path = options_.directory / PIPE_NAME;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && ::mkfifo(path.c_str(), 0600) != 0) {
        log_remark(std::string("no input: can't create ") + PIPE_NAME + ": " + std::strerror(errno));
        return true;
    }
    if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        log_remark(std::string("no input: ") + PIPE_NAME + " is not a named pipe");
        return true;
    }
    pipe_fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    pipe_keep_fd_ = pipe_fd_ >= 0 ? ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (pipe_keep_fd_ < 0 || ::pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        log_remark(std::string("no input: can't open ") + PIPE_NAME + ": " + std::strerror(errno));
        stop_input();
        return true;
    }
    closing_ = false;
    flusher_ = true;
    std::string reason;
    if (start_driver_thread(input_thread_, "monitor input thread", reason, [this] { input_loop(); })) return true;
    flusher_ = false;
    stop_input();
    std::lock_guard log_lock(log_mutex_);
    error_ = reason;
    return false;
}

void MonitorBackend::stop_input() {
    if (input_thread_.joinable()) {
        closing_ = true;
        poke_input_thread();
        input_thread_.join();
    }
    flusher_ = false;
    close_fd(pipe_fd_);
    close_fd(pipe_keep_fd_);
    close_fd(wake_fds_[0]);
    close_fd(wake_fds_[1]);
}

void MonitorBackend::poke_input_thread() {
    const uint8_t wake = 1;
    while (::write(wake_fds_[1], &wake, 1) < 0 && errno == EINTR) {
    }
}

void MonitorBackend::add_line(const char* text, std::size_t size) {
    if (unwritten_.size() + size > unwritten_.capacity()) {
        lines_dropped_ = true;
        return;
    }
    unwritten_.append(text, size);
}

void MonitorBackend::take_waiting_lines() {
    if (lines_dropped_ || writing_.size() + unwritten_.size() > MAX_UNWRITTEN) {
        // The reader has left a megabyte untaken: what waits is dropped.
        error_ = std::string("can't write ") + LOG_NAME + ": the reader does not keep up; log lines were lost";
        lines_dropped_ = false;
    } else {
        writing_.append(unwritten_);
    }
    unwritten_.clear();
}

std::string MonitorBackend::write_out(int fd) {
    std::size_t done = 0;
    while (done < writing_.size()) {
        const ssize_t n = write_without_sigpipe(fd, writing_.data() + done, writing_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            writing_.erase(0, done);  // the pipe is full: the rest waits for the next flush
            return "";
        }
        const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
        writing_.clear();
        return std::string("can't write ") + LOG_NAME + ": " + reason + "; log lines were lost";
    }
    writing_.clear();
    return "";
}

void MonitorBackend::flush_log() {
    if (log_fd_ < 0) return;
    take_waiting_lines();
    if (writing_.empty()) return;
    std::string failure = write_out(log_fd_);
    if (!failure.empty()) error_ = std::move(failure);
}

void MonitorBackend::flush_from_thread() {
    int fd;
    {
        std::lock_guard lock(log_mutex_);
        fd = log_fd_;  // closed only after this thread has ended
        take_waiting_lines();
    }
    if (fd < 0 || writing_.empty()) return;
    std::string failure = write_out(fd);
    if (failure.empty()) return;
    std::lock_guard lock(log_mutex_);
    error_ = std::move(failure);
}

void MonitorBackend::input_loop() {
    uint8_t buffer[256];
    for (;;) {
        bool waiting = !writing_.empty();
        if (!waiting) {
            std::lock_guard lock(log_mutex_);
            waiting = !unwritten_.empty();
        }
        pollfd fds[2] = {{pipe_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, waiting ? FLUSH_DELAY_MS : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) {
            while (::read(wake_fds_[0], buffer, sizeof buffer) > 0) {
            }
            if (closing_) return;
        }
        if (ready == 0) {
            flush_from_thread();
            continue;
        }
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        ssize_t n = ::read(pipe_fd_, buffer, sizeof buffer);
        if (n <= 0) continue;  // EAGAIN after a spurious wake-up
        auto count = static_cast<std::size_t>(n);
        if (thru_on_) log_event("thru", options_.clock(), thru_ports_, buffer, count);
        input_.deliver(buffer, count);
    }
}

// "<what> (ports <mask>)", the mask in as many hexadecimal digits as the log's.
std::string MonitorBackend::port_remark(const char* what, unsigned mask, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%s (ports %0*x)", what, digits, mask);
    return text;
}

void MonitorBackend::log_remark(const std::string& text) {
    std::lock_guard lock(log_mutex_);
    if (log_fd_ < 0) return;
    const std::string line = "# " + text + "\n";
    const bool first = unwritten_.empty();
    add_line(line.data(), line.size());
    // Only one writer at a time keeps the lines in order.
    if (!flusher_) flush_log();
    else if (first) poke_input_thread();
}

int MonitorBackend::log_event(const char* kind, int64_t time_ns, uint16_t port_mask,
                              const uint8_t* bytes, std::size_t count, int64_t handed_ns) {
    std::lock_guard lock(log_mutex_);  // also guards open_ns_, which the open sets
    if (log_fd_ < 0) return 0;
    // The line is made on the stack: a send never allocates.
    char line[kMaxLineSize];
    count = std::min(count, kMaxLineBytes);
    std::size_t size = 0;
    const auto add = [&](int n) { size += static_cast<std::size_t>(std::max(n, 0)); };
    add(std::snprintf(line, sizeof line, "%lld %s %04x", static_cast<long long>(floor_us(time_ns - open_ns_)),
                      kind, port_mask));
    for (std::size_t i = 0; i < count; ++i) add(std::snprintf(line + size, sizeof line - size, " %02x", bytes[i]));
    // When the send reached the driver, so a late sender shows in the log.
    if (handed_ns != kNotHanded)
        add(std::snprintf(line + size, sizeof line - size, " handed %lld",
                          static_cast<long long>(floor_us(handed_ns - open_ns_))));
    line[size++] = '\n';
    // A line that cannot be written (disk full, reader gone) is lost, not the
    // music: the send is accepted either way.
    const bool first = unwritten_.empty();
    add_line(line, size);
    if (!flusher_) flush_log();
    else if (first) poke_input_thread();
    return 1;
}

int MonitorBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    return log_event("ideal", due_ns, port_mask, &byte, 1, options_.clock());
}

int MonitorBackend::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) {
    const uint8_t bytes[2] = {status, data};
    return log_event("ideal", due_ns, port_mask, bytes, 2, options_.clock());
}

int MonitorBackend::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                           int64_t due_ns) {
    const uint8_t bytes[3] = {status, data1, data2};
    return log_event("ideal", due_ns, port_mask, bytes, 3, options_.clock());
}

int MonitorBackend::read(uint8_t* buffer, int size, uint8_t) { return input_.read(buffer, size); }

int MonitorBackend::input_on(InputCallback callback, uint8_t, uint8_t input_mask) {
    input_.set_callback(std::move(callback));
    log_remark(port_remark("input on", input_mask, 2));
    return 1;
}

int MonitorBackend::input_off(uint8_t, uint8_t input_mask) {
    input_.clear_callback();
    log_remark(port_remark("input off", input_mask, 2));
    return 1;
}

int MonitorBackend::load_bank(const std::filesystem::path&) { return 1; }

int MonitorBackend::set_hardware(int irq, int base_port) {
    irq_ = irq;
    base_port_ = base_port;
    return 1;
}

int MonitorBackend::set_special(int selector, const uint8_t* value) {
    if (!value) return 0;
    // The processor delay is kept for the header's sake; a log needs no pacing.
    log_remark("special " + std::to_string(selector) + ": " + std::to_string(*value));
    return 1;
}

int MonitorBackend::set_thru(int on, uint16_t port_mask) {
    thru_ports_ = port_mask;
    thru_on_ = on != 0;
    log_remark(port_remark(on ? "thru on" : "thru off", port_mask, 4));
    return 1;
}

std::string MonitorBackend::last_error() const {
    std::lock_guard lock(log_mutex_);
    return error_;
}

}  // namespace kadenzo::drivers
