// The interface page and the MIDI set-up dialogs on a headless 720 x 348
// screen, with driver files in a temporary directory whose back ends record
// every call: a test writes the driver files, plays a script of clicks and
// keys into the page or a dialog, and checks the files, the settings and
// what the drivers received.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../playback/page_test_rig.h"
#include "pages/interface/interface_page.h"
#include "pages/interface/interface_page_layout.h"

namespace kadenzo::iface::test {

// A driver file with the settings the page shows.
struct PageDriver {
    const char* home;
    uint16_t id;
    const char* description;
    const char* backend = "recording";
    uint8_t outputs = 1;
    uint8_t inputs = 1;
    uint8_t irq = NO_IRQ;
    uint16_t base_port = NO_BASE_PORT;
    uint8_t com = NO_PORT_NUMBER;
    uint8_t lpt = NO_PORT_NUMBER;
    uint8_t synth_kind = 0;
    uint8_t special = 0;
};

class InterfaceTest : public ::testing::Test, protected PageTestRig {
protected:
    InterfaceTest() { start_playback(false); }

    const std::filesystem::path& dir() const { return dir_.path(); }
    std::filesystem::path file(const std::string& name) const { return dir() / name; }

    void put(const std::string& name, const PageDriver& d) {
        DriverHeader h;
        set_fixed_text(h.home_name, d.home);
        h.kind_flags = 1;
        h.class_flags = 1;
        h.driver_id = d.id;
        h.base_port = d.base_port;
        h.irq = d.irq;
        h.output_port_count = d.outputs;
        h.input_port_count = d.inputs;
        h.com_port = d.com;
        h.lpt_port = d.lpt;
        h.synth_kind = d.synth_kind;
        h.special_value = d.special;
        set_fixed_text(h.description, d.description);
        ASSERT_TRUE(write_driver_file(file(name), h, d.backend)) << name;
    }
    // Every file of the directory with its bytes.
    std::map<std::string, std::vector<uint8_t>> files() const {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            out[entry.path().filename().string()] = read_bytes(entry.path());
        return out;
    }

    static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string click(int x, int y) { return "click " + at(x, y) + "\n"; }

};

}  // namespace kadenzo::iface::test
