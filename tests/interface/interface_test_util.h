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

#include "../playback/manager_test_util.h"
#include "core/context.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "interface/interface_page.h"
#include "interface/interface_page_layout.h"
#include "platform/headless_platform.h"
#include "platform/script.h"
#include "playback/interface_setup.h"
#include "playback/playback.h"
#include "ui/find_font.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/toolkit.h"

namespace kadenzo::iface::test {

struct SessionEnded {};
struct ProgramEnded {
    int code;
};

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

class InterfaceTest : public ::testing::Test {
protected:
    InterfaceTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw ProgramEnded{code}; };
        ctx = std::make_unique<Context>(hooks);
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        tk = std::make_unique<ui::Toolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        tk->color_foreground = ctx->settings.color_foreground;
        tk->color_background = ctx->settings.color_background;
        ui::toolkit_start(*tk);
        ctx->hooks.show_message = [this](Context&, int n) { return ui::show_message(*tk, n) != 0; };
        pb = std::make_unique<Playback>(*ctx, PlaybackOptions{rig.options(dir()), true});
        install_playback(*pb);
    }
    ~InterfaceTest() override { pb.reset(); }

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

    // Plays the script; the input ends with it.
    void play(const std::string& text) {
        platform::ScriptParse parsed = platform::parse_script(text + "wait 20\n", "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();
    }

    static std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    static std::string click(int x, int y) { return "click " + at(x, y) + "\n"; }

    int pixel(int x, int y) const { return kit.framebuffer().at(x, 347 - y); }

    TempDir dir_;
    RecordingRig rig;
    std::unique_ptr<Context> ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ui::Toolkit> tk;
    std::unique_ptr<Playback> pb;
};

}  // namespace kadenzo::iface::test
