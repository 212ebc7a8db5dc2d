// What the two back ends that play the built-in synthesizer share: one output
// port and no input, whole messages from send_2 and send_3 handed to the back
// end's own placing, and the instrument bank and percussion mode kept for the
// renderer it opens. Each back end guards these fields with its own lock.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "drivers/core/driver_backend.h"
#include "drivers/core/midi_message.h"
#include "drivers/synth/synth_renderer.h"

namespace kadenzo::drivers {

class SynthOutput : public DriverBackend {
public:
    int send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) override;
    int send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask, int64_t due_ns) override;
    int read(uint8_t*, int, uint8_t) override { return 0; }  // no input ports
    int input_on(InputCallback, uint8_t, uint8_t) override { return 1; }
    int input_off(uint8_t, uint8_t) override { return 1; }
    int set_hardware(int, int) override { return 1; }
    int set_thru(int, uint16_t) override { return 1; }
    int load_bank(const std::filesystem::path& path) override;
    int set_special(int selector, const uint8_t* value) override;

protected:
    // Places one whole message at its due time.
    virtual int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) = 0;
    // Runs `change` with the back end's lock over the renderer held exclusively.
    virtual void exclusive(const std::function<void()>& change) = 0;
    // Keeps the reason for last_error; 0 for the caller to return.
    int fail(std::string message);
    // The bank DRV_OPEN reads: the one DRV_LOAD_BANK named, else kadenzo.ibk
    // beside the driver file (see BackendOptions::driver_directory).
    std::filesystem::path bank_file(const BackendOptions& options) const;

    std::atomic<bool> open_{false};
    std::unique_ptr<SynthRenderer> renderer_;
    std::filesystem::path bank_path_;
    bool percussion_ = false;
    std::string error_;
};

}  // namespace kadenzo::drivers
