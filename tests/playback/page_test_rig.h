// What every page test builds: a headless 720 x 348 colour screen with the
// real screen font and a started toolkit, a playback whose drivers record
// every call when the page needs one, and a page run over a script of
// clicks and keys until the script ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../playback/manager_test_util.h"
#include "model/context.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/script.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "shell/messages.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// Thrown by a page's quit answer: the script has ended.
struct SessionEnded {};
// Thrown by the exit hook.
struct ProgramEnded {
    int code;
};

class PageTestRig {
protected:
    // The exit hook throws ProgramEnded unless hooks names another.
    explicit PageTestRig(Hooks hooks = {}) {
        if (!hooks.exit_program) hooks.exit_program = [](int code) { throw ProgramEnded{code}; };
        ctx = std::make_unique<Context>(hooks);
        // The tests run in the run directory, where the build puts the fonts.
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        tk = std::make_unique<ui::ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        tk->color_foreground = ctx->settings.color_foreground;
        tk->color_background = ctx->settings.color_background;
        ui::toolkit_start(*tk);
        if (!ctx->hooks.show_message)
            ctx->hooks.show_message = [this](Context&, int n) { return ui::show_message(*tk, n) != 0; };
    }
    ~PageTestRig() { pb.reset(); }
    PageTestRig(const PageTestRig&) = delete;
    PageTestRig& operator=(const PageTestRig&) = delete;

    // The playback over the recording drivers, their files in dir_; with
    // load, the driver file "kadenzo.sed" there is opened.
    void start_playback(bool load = true) {
        pb = std::make_unique<Playback>(*ctx, PlaybackOptions{rig_.options(dir_.path()), true});
        install_playback(*pb);
        if (load) load_interface(*ctx, pb->manager);
    }

    // Queues the script; the input ends with it. The closing pause lets the
    // last step's input be taken before the script ends.
    void play(const std::string& text) {
        platform::ScriptParse parsed = platform::parse_script(text + "wait 20\n", "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();
    }
    // Plays the script into run (a page's run): the value of the page it
    // returned, or `stayed` when the script ended first.
    template <class Run>
    int run_script(const std::string& text, Run run, int stayed = -1) {
        play(text);
        try {
            return static_cast<int>(run());
        } catch (const SessionEnded&) {
            return stayed;
        }
    }

    // The colour index at a logical point (device y = 347 - y).
    int pixel(int x, int y) const { return kit.framebuffer().at(x, 347 - y); }

    TempDir dir_;
    RecordingRig rig_;
    std::unique_ptr<Context> ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ui::ProgramToolkit> tk;
    std::unique_ptr<Playback> pb;
};

}  // namespace kadenzo
