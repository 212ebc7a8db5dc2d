// The interface driver manager: finds driver files, loads them (binding each
// to the back end its file names), keeps the table of loaded drivers and hands
// every call of the protocol to the driver with the given id, each send with
// the ideal time of the event it carries.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/driver_slots.h"
#include "drivers/core/backend_registry.h"
#include "drivers/core/driver_backend.h"

namespace kadenzo {

inline constexpr int kLoadedDriverSlots = 50;

// Results of drv_load.
inline constexpr int DRV_LOADED = 0;
inline constexpr int DRV_LOAD_FAILED = -1;      // missing, unreadable, not a driver, table full
inline constexpr int DRV_ALREADY_LOADED = -7;   // a driver with this id is loaded
inline constexpr int DRV_NO_ID = -8;            // the record's id is 0

// A send's due time left to the manager: the held send time, or now.
inline constexpr int64_t kHeldSendTime = std::numeric_limits<int64_t>::min();

using BackendFactory = std::function<std::unique_ptr<drivers::DriverBackend>(
    std::string_view name, const drivers::BackendOptions& options)>;

struct DriverManagerOptions {
    // The settings folder: where an empty directory path points, where the
    // back ends keep their files. Empty = the process's current directory.
    std::filesystem::path directory;
    // The program's own data directory, searched for the installed driver
    // after the current directory and before the search path. Empty = none.
    std::filesystem::path data_directory;
    // Where recording back ends put their files (drivers::BackendOptions).
    std::filesystem::path recordings;
    drivers::Clock clock;        // empty = the steady clock
    // The back ends by name: the program gives the registry of its build
    // (drivers::builtin_backends()), tests theirs. Empty = none, so every
    // driver file fails to open ("unknown driver back end").
    BackendFactory factory;
    // Every send is repeated until the driver accepts it, at most this many
    // times with this pause between tries; then it is dropped and counted.
    // A driver that dropped a send is tried once per send until it accepts one
    // again, so a dead device cannot stall playback on every note.
    int send_attempts = 100;
    int64_t retry_pause_ns = 100'000;
    // How long DRV_OPEN waits for the device or its server to answer (an
    // audio server whose session manager has gone never does); then the
    // driver has not opened, "the audio server did not answer".
    int64_t open_deadline_ns = 5'000'000'000;
};

// Why a driver did not open when its device did not answer in time.
inline constexpr const char* kNoAnswerReason = "the audio server did not answer";

// The program keeps one manager beside its Context, built after the Context
// so that it is destroyed first: input callbacks of loaded drivers refer to
// the Context until the drivers are closed.
class DriverManager {
public:
    explicit DriverManager(DriverManagerOptions options = {});
    // Closes every loaded driver (program end).
    ~DriverManager();
    DriverManager(const DriverManager&) = delete;
    DriverManager& operator=(const DriverManager&) = delete;

    // Fills `records` from the first with each accepted "*.SED" file of the
    // directory (at most 50 examined, in name order); the sum of their memory
    // sizes. Closes and forgets every loaded driver first.
    uint32_t drv_scan(std::span<InterfaceDriver> records, const std::filesystem::path& directory,
                      uint8_t kind_bits, uint8_t class_bits);
    // Loads the record's driver file from the directory: its code goes into
    // `block` (at least the record's memory size) and names the back end.
    int drv_load(const InterfaceDriver& record, const std::filesystem::path& directory,
                 std::span<uint8_t> block);
    // DRV_CLOSE to the driver, then out of the table; 1 when it was loaded.
    int drv_unload(uint16_t id);
    // Every loaded driver closed and unloaded (program end, fatal errors).
    void drv_unload_all();

    // The protocol, one operation per function. Id 0 reaches every loaded
    // driver for the sends and thru only; elsewhere it is no driver (result 0).
    // Sends are repeated here until accepted (see the options): callers send
    // once. A send's due time defaults to the held send time.
    // DRV_OPEN runs on a thread of its own and is waited for up to the
    // deadline (options). An open that has not answered by then is left to
    // finish on that thread, which then closes and destroys the back end;
    // the driver stays in the table as one that refuses to open, with the
    // reason, and no other driver of that back end opens while it waits.
    int drv_open(uint16_t id, const void* params);
    int drv_send_byte(uint16_t id, uint8_t byte, uint16_t port_mask,
                      int64_t due_ns = kHeldSendTime);
    int drv_send_2(uint16_t id, uint8_t status, uint8_t data, uint16_t port_mask,
                   int64_t due_ns = kHeldSendTime);
    int drv_send_3(uint16_t id, uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                   int64_t due_ns = kHeldSendTime);
    int drv_read(uint16_t id, uint8_t* buffer, int size, uint8_t input_mask);
    int drv_input_on(uint16_t id, drivers::InputCallback callback, uint8_t irq, uint8_t input_mask);
    int drv_input_off(uint16_t id, uint8_t irq, uint8_t input_mask);
    int drv_load_bank(uint16_t id, std::string_view file_name,
                      const std::filesystem::path& directory);
    int drv_set_hardware(uint16_t id, int irq, int base_port);
    int drv_set_special(uint16_t id, int selector, const uint8_t* value);
    int drv_set_thru(uint16_t id, int on, uint16_t port_mask);
    // Playback started (on) or stopped, told to every loaded driver now.
    void tell_playing(bool on);
    // What the drivers have to tell the user since the last call (a take
    // saved or lost), those unloaded since then included; oldest first per
    // driver.
    std::vector<drivers::DriverNotice> take_notices();

    // The ideal time of the events being sent: the playback tick holds the
    // division's time while it sends; otherwise sends go out "now".
    void set_send_time(int64_t due_ns);
    void clear_send_time();
    int64_t send_time() const;
    int64_t now_ns() const;

    // The clock engine's counter of incoming MIDI clocks, called on the input
    // thread for each 0xF8 taken while playing on the external clock. Set it
    // before any driver's input is on.
    void set_external_clock(std::function<void()> count);
    void count_external_clock() const;
    // Wakes the page loop when input was stored (called on the input thread).
    void set_input_wake(std::function<void()> wake);
    void wake_for_input() const;

    // State, for the interface page and for diagnostics.
    int loaded_count() const;
    bool is_loaded(uint16_t id) const;
    // The back end of a loaded driver; valid until that driver is unloaded.
    drivers::DriverBackend* backend(uint16_t id) const;
    std::string last_error(uint16_t id) const;
    uint64_t dropped_sends() const { return dropped_sends_; }
    uint64_t dropped_input_bytes() const { return dropped_input_; }
    void count_dropped_input(uint64_t n) { dropped_input_ += n; }
    // Where an empty directory path points.
    std::filesystem::path directory_path(const std::filesystem::path& directory) const;
    const std::filesystem::path& data_directory() const { return options_.data_directory; }

    // sing.buf: the block holding the loaded driver's code, kept by
    // load_interface from loading until the next load_interface.
    std::vector<uint8_t> sing_buf;
    // Why the last load_interface opened no driver, for the user: the back
    // end's own reason where it gave one; empty when a driver opened.
    std::string open_failure;

private:
    struct Slot {
        uint16_t id = 0;  // 0 = free
        std::unique_ptr<drivers::DriverBackend> backend;
        std::string backend_name;  // as the driver file names it
        std::atomic<bool> stalled{false};  // dropped its last send
    };

    Slot* find(uint16_t id);
    const Slot* find(uint16_t id) const;
    int64_t resolve_time(int64_t due_ns) const;
    // Defined in the manager's source, where they are used; templates so the
    // sends of the clock thread allocate nothing.
    template <class Send>
    int send_repeated(Slot& slot, Send& send);
    template <class Send>
    int send_to(uint16_t id, Send send);
    template <class Fn>
    int call(uint16_t id, Fn fn);
    void clear_table();
    // The back end of a slot replaced by one that refuses to open with the
    // reason; the old one is handed to `keep` (the open that did not answer).
    void refuse_opens(uint16_t id, const std::string& reason,
                      std::unique_ptr<drivers::DriverBackend>* keep = nullptr);

    struct UnansweredOpens;
    static std::shared_ptr<UnansweredOpens> make_unanswered_opens();

    DriverManagerOptions options_;
    // Shared by every call into a driver (foreground, clock thread, input
    // thread); exclusive only while a slot is filled or emptied. Never held
    // while a call waits for an input thread (input on and off, closing).
    mutable std::shared_mutex table_mutex_;
    std::array<Slot, kLoadedDriverSlots> slots_;
    int count_ = 0;
    std::atomic<int64_t> held_send_time_{kHeldSendTime};
    std::function<void()> external_clock_;
    std::function<void()> input_wake_;
    std::mutex notices_mutex_;
    std::vector<drivers::DriverNotice> unloaded_notices_;  // told by drivers as they closed
    std::atomic<uint64_t> dropped_sends_{0};
    std::atomic<uint64_t> dropped_input_{0};
    // The opens that did not answer in time, by back-end name: shared with
    // their threads, which may outlive the manager.
    std::shared_ptr<UnansweredOpens> unanswered_;
};

// Holds a send time for one scope (the sends of one playback division).
class ScopedSendTime {
public:
    ScopedSendTime(DriverManager& manager, int64_t due_ns) : manager_(manager) {
        manager_.set_send_time(due_ns);
    }
    ~ScopedSendTime() { manager_.clear_send_time(); }
    ScopedSendTime(const ScopedSendTime&) = delete;
    ScopedSendTime& operator=(const ScopedSendTime&) = delete;

private:
    DriverManager& manager_;
};

}  // namespace kadenzo
