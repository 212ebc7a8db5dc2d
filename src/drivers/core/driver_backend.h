// The call protocol between the program and an interface driver, as a C++
// interface: one method per function code, results as the driver's AX.
// Back ends are made by name (the name stored after a driver file's header)
// through a BackendRegistry (drivers/core/backend_registry.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kadenzo::drivers {

// Function codes of the protocol. 3, 9, 10, 11, 13 and 16 belong to the same
// numbering and are never issued by the program.
constexpr int DRV_OPEN = 1;
constexpr int DRV_CLOSE = 2;
constexpr int DRV_SEND_BYTE = 4;
constexpr int DRV_SEND_2 = 5;
constexpr int DRV_SEND_3 = 6;
constexpr int DRV_READ = 7;
constexpr int DRV_INPUT_ON = 8;
constexpr int DRV_LOAD_BANK = 12;
constexpr int DRV_SET_HARDWARE = 14;
constexpr int DRV_SET_SPECIAL = 15;
constexpr int DRV_SET_THRU = 17;
constexpr int DRV_INPUT_OFF = 18;

// Steady-clock time in nanoseconds (CLOCK_MONOTONIC), the time base of every
// send's due time.
using Clock = std::function<int64_t()>;
int64_t steady_now_ns();

// The program's input routine, handed over with DRV_INPUT_ON. The back end
// calls it on its own input thread whenever input bytes are waiting; the
// routine takes them with DRV_READ (read() below, up to 128 at a time). While
// bytes remain after a call, the back end calls it again, so a burst larger
// than one read keeps its order. DRV_INPUT_OFF returns only once the routine
// is no longer running, and it is not called afterwards.
using InputCallback = std::function<void()>;

// Where and by which clock a back end works. Tests give a temporary directory
// and a clock they advance by hand; the program uses the settings folder and
// the steady clock, and puts recordings beside the user's work.
struct BackendOptions {
    std::filesystem::path directory;  // empty = the current directory
    Clock clock;                      // empty = steady_now_ns
    // Where a recording goes: a relative path is taken from the current
    // directory at the moment the recording starts (the program gives ".",
    // the folder its file dialogs open in). Empty, or a folder that cannot
    // be written, = `directory`.
    std::filesystem::path recordings;
    // The folder the driver file was loaded from: the settings folder, or the
    // data directory (or a search-path folder) when the settings folder holds
    // no driver. The instrument bank is read beside its driver, so a driver
    // found in the data directory plays with the data directory's bank.
    // Empty = `directory`.
    std::filesystem::path driver_directory;
};

// What a back end has to tell the user as it happens, beyond its result
// codes: a recording written (and where) or lost (and why).
struct DriverNotice {
    bool lost = false;  // something the user made is gone: an error, not news
    std::string text;   // one line, for a box and for the terminal
};

// One interface driver. Every method may be called from the foreground and
// from the clock thread at once (sends), and read() also from the back end's
// own input thread inside the input callback. Results follow the protocol:
// 1 = done or accepted, 0 = refused; "ignored" results are 1 on success.
//
// Every send carries `due_ns`, the ideal steady-clock time of the event.
// Back ends that can schedule place the event at due_ns + latency_ns(); the
// others use it for their record (the monitor's log).
class DriverBackend {
public:
    virtual ~DriverBackend() = default;

    // DRV_OPEN: 1 when the device answered and the driver is ready.
    // `params` is the protocol's parameter pointer; the program passes null.
    virtual int open(const void* params) = 0;
    // DRV_CLOSE: releases the device and stops every thread of the back end.
    virtual int close() = 0;
    // DRV_SEND_BYTE, DRV_SEND_2, DRV_SEND_3: 1 when accepted, 0 = repeat the call.
    virtual int send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) = 0;
    virtual int send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) = 0;
    virtual int send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                       int64_t due_ns) = 0;
    // DRV_READ: moves up to `size` waiting input bytes into `buffer`, in
    // order; the number of bytes placed.
    virtual int read(uint8_t* buffer, int size, uint8_t input_mask) = 0;
    // DRV_INPUT_ON: input from the ports of `input_mask` now calls `callback`.
    virtual int input_on(InputCallback callback, uint8_t irq, uint8_t input_mask) = 0;
    // DRV_LOAD_BANK: reads the instrument bank file at `path`.
    virtual int load_bank(const std::filesystem::path& path) = 0;
    // DRV_SET_HARDWARE: the header's IRQ and base port, before DRV_OPEN.
    virtual int set_hardware(int irq, int base_port) = 0;
    // DRV_SET_SPECIAL: the program passes 2 and the record's special value.
    virtual int set_special(int selector, const uint8_t* value) = 0;
    // DRV_SET_THRU: echo input to the ports of `port_mask` while `on` is 1.
    virtual int set_thru(int on, uint16_t port_mask) = 0;
    // DRV_INPUT_OFF: input stops calling the callback (issued before the
    // input ports change). Not to be called from inside the callback.
    virtual int input_off(uint8_t irq, uint8_t input_mask) = 0;

    // Why the last DRV_OPEN or DRV_LOAD_BANK failed, for the user; empty when
    // it did not.
    virtual std::string last_error() const = 0;
    // The constant delay added to every due time by a scheduling back end.
    virtual int64_t latency_ns() const { return 0; }
    // Not a function code: the program says when playback starts (on) and
    // when it has stopped and sent its last note offs, at `at_ns`. A back end
    // that records keeps one recording a playback.
    virtual void playing(bool on, int64_t at_ns) {
        (void)on;
        (void)at_ns;
    }
    // Not a function code: the notices since the last call, oldest first.
    // The page loop asks between its steps; a back end keeps them until then.
    virtual std::vector<DriverNotice> take_notices() { return {}; }

    // DRV_OPEN waits for a device or its server only a few seconds (the
    // manager's deadline). A back end whose open goes on with slow work of
    // its own once the device has answered (reading a SoundFont) says so,
    // and that open is then waited for to its end.
    void expect_answer() { answered_.store(false); }
    bool answered() const { return answered_.load(); }

protected:
    void device_answered() { answered_.store(true); }

private:
    std::atomic<bool> answered_{false};
};

}  // namespace kadenzo::drivers
