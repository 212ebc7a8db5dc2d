// The "monitor" back end, the diagnostic driver: every event sent is written
// to "kadenzo-midi.log" with its time, port mask and bytes; input bytes are
// read from the named pipe "kadenzo-midi.in" on a thread of its own. Each
// DRV_OPEN starts a fresh log and keeps the one before as
// "kadenzo-midi.log.1"; the log may also be a named pipe that another
// program reads, for watching live.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"

namespace kadenzo::drivers {

// Log lines, one per event:
//   <microseconds> ideal <port mask> <bytes>   a send, at its ideal (due)
//                                              time counted from DRV_OPEN
//   <microseconds> thru <port mask> <bytes>    input echoed by thru, at the
//                                              time it arrived
// times in decimal, mask (4 digits) and bytes in hexadecimal; lines starting
// with "#" are remarks (opened, closed, settings, input and thru turned on
// or off with their port masks).
//
// The pipe stands for every input port: bytes written into it reach the
// program whatever the input mask, while input is on.
class MonitorBackend final : public DriverBackend {
public:
    explicit MonitorBackend(BackendOptions options);
    ~MonitorBackend() override;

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
    static constexpr int64_t kNotHanded = INT64_MIN;
    // One line; handed_ns, when given, is when a send reached the driver.
    int log_event(const char* kind, int64_t time_ns, uint16_t port_mask, const uint8_t* bytes,
                  std::size_t count, int64_t handed_ns = kNotHanded);
    void log_remark(const std::string& text);
    static std::string port_remark(const char* what, unsigned mask, int digits);
    // False only when no input thread could be made (the open fails).
    bool start_input();
    void stop_input();
    void input_loop();
    // Adds one finished line to the waiting ones (log_mutex_ held); a line
    // that finds no room left is dropped, never grown into.
    void add_line(const char* text, std::size_t size);
    // Moves the waiting lines behind those a full pipe kept back
    // (log_mutex_ held).
    void take_waiting_lines();
    // Writes what is taken; "" or the reason of a failed write. Lines that
    // cannot be written (disk full, the pipe's reader gone) are lost, not
    // the music.
    std::string write_out(int fd);
    // Writes the waiting lines at once, under log_mutex_ (no input thread).
    void flush_log();
    // The input thread's flush: the lines are taken under log_mutex_ and
    // written after it is given back, so no send waits on the log's file.
    void flush_from_thread();
    // Tells the input thread that lines are waiting for their flush.
    void poke_input_thread();

    BackendOptions options_;
    std::mutex open_mutex_;  // open and close
    std::atomic<bool> open_{false};
    int64_t open_ns_ = 0;
    int irq_ = 0xFF;
    int base_port_ = 0xFFFF;

    mutable std::mutex log_mutex_;  // the log file and the error text
    int log_fd_ = -1;               // non-blocking: a pipe's slow reader never stalls a send
    std::string error_;
    // Lines not yet written. While the input thread runs it writes them a
    // moment later, so a dense playback costs one write per batch instead of
    // one per event; without it every line is written at once. Their room
    // is reserved at the open: a send formats on its stack and copies, and
    // never allocates.
    std::string unwritten_;
    bool lines_dropped_ = false;
    // The lines being written, with what a full pipe kept back; the input
    // thread's alone while it runs, else guarded by log_mutex_.
    std::string writing_;
    std::atomic<bool> flusher_{false};
    std::atomic<bool> closing_{false};

    InputQueue input_;
    int pipe_fd_ = -1;       // the named pipe, read end
    int pipe_keep_fd_ = -1;  // our own write end: writers may come and go without EOF
    int wake_fds_[2] = {-1, -1};
    std::thread input_thread_;
    std::atomic<bool> thru_on_{false};
    std::atomic<uint16_t> thru_ports_{0};
};

}  // namespace kadenzo::drivers
