// Helpers for the driver manager tests: driver files written into a temporary
// directory, and a manager whose back ends record every call, with a clock the
// test sets by hand.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doubles/recording_backend.h"
#include "drivers/builtin/builtin_backends.h"
#include "engine/driver_header.h"
#include "engine/driver_manager.h"
#include "playback_test_util.h"

namespace kadenzo {

// What a test driver file holds besides its name.
struct TestDriver {
    uint16_t id = 1;
    const char* backend = "recording";
    uint8_t outputs = 1;
    uint8_t inputs = 1;
    uint8_t synth_kind = 0;
    uint8_t special = 0;
    uint8_t irq = NO_IRQ;
    uint16_t base_port = NO_BASE_PORT;
    uint8_t kind_flags = 1;
    uint8_t class_flags = 1;
};

inline void put_driver(const std::filesystem::path& path, const TestDriver& d) {
    DriverHeader h;
    set_fixed_text(h.home_name, path.stem().string().substr(0, DRIVER_NAME_SIZE));
    h.kind_flags = d.kind_flags;
    h.class_flags = d.class_flags;
    h.driver_id = d.id;
    h.base_port = d.base_port;
    h.irq = d.irq;
    h.output_port_count = d.outputs;
    h.input_port_count = d.inputs;
    h.synth_kind = d.synth_kind;
    h.special_value = d.special;
    set_fixed_text(h.description, "Test Driver");
    ASSERT_TRUE(write_driver_file(path, h, d.backend)) << path;
}

// Back ends whose name begins with "rec" record (with the behaviour given for
// that name); every other name gets the back end of this build.
class RecordingRig {
public:
    drivers::BackendRegistry backends = drivers::builtin_backends();
    std::map<std::string, drivers::RecordingBehaviour> behaviours;
    // Every recording back end made, in order, by name; the logs outlive them.
    std::vector<std::pair<std::string, std::shared_ptr<drivers::RecordingLog>>> made;
    std::atomic<int64_t> now_ns{5'000'000'000};
    // Run on whichever thread asks the manager's clock, when set (set and
    // cleared while no other thread runs).
    std::function<void()> on_clock;

    DriverManagerOptions options(const std::filesystem::path& dir) {
        DriverManagerOptions o;
        o.directory = dir;
        o.clock = [this] {
            if (on_clock) on_clock();
            return now_ns.load();
        };
        o.retry_pause_ns = 0;
        o.factory = [this](std::string_view name, const drivers::BackendOptions& backend_options)
            -> std::unique_ptr<drivers::DriverBackend> {
            if (!name.starts_with("rec")) return backends.make(name, backend_options);
            auto b = std::make_unique<drivers::RecordingBackend>(backend_options,
                                                                 behaviours[std::string(name)]);
            made.emplace_back(std::string(name), b->log());
            return b;
        };
        return o;
    }

    // The log of the last recording back end made.
    std::shared_ptr<drivers::RecordingLog> last() const {
        return made.empty() ? nullptr : made.back().second;
    }
};

inline std::vector<int> codes_of(const std::vector<drivers::RecordedCall>& calls) {
    std::vector<int> codes;
    for (const auto& c : calls) codes.push_back(c.code);
    return codes;
}

}  // namespace kadenzo
