// The librarian and the notepad on a headless 720 x 348 colour screen with a
// recording driver, the clock counted by hand: a test gives a script of
// clicks, drags and keys, runs a page until the script ends, and checks the
// document, the screen and what the driver received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../playback/manager_test_util.h"
#include "core/context.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "pages/librarian_page.h"
#include "pages/notepad_page.h"
#include "platform/headless_platform.h"
#include "platform/script.h"
#include "playback/clock_engine.h"
#include "playback/interface_setup.h"
#include "playback/playback.h"
#include "ui/find_font.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/toolkit.h"

namespace kadenzo::pages::test {

struct SessionEnded {};

// A logical point as a script writes it.
inline std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

class PagesTest : public ::testing::Test {
protected:
    PagesTest() {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        Hooks hooks;
        hooks.exit_program = [](int) { throw SessionEnded{}; };
        ctx = std::make_unique<Context>(hooks);
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        tk = std::make_unique<ui::Toolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        tk->color_foreground = ctx->settings.color_foreground;
        tk->color_background = ctx->settings.color_background;
        ui::toolkit_start(*tk);
        ctx->hooks.show_message = [this](Context&, int n) {
            messages.push_back(n);
            return ui::show_message(*tk, n) != 0;
        };
        pb = std::make_unique<Playback>(*ctx, PlaybackOptions{rig_.options(dir_.path()), true});
        install_playback(*pb);
        load_interface(*ctx, pb->manager);
        // Auditions count the clock by hand.
        pb->wait_for_tick = [this] {
            ClockEngine& e = pb->engine;
            clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
        };
        services.answer_quit_request = [] { throw SessionEnded{}; };
    }
    ~PagesTest() override {
        librarian.reset();
        notepad.reset();
        pb.reset();
    }

    // Runs a page over the script: the page it went to, or -1 when the
    // script ended first.
    template <class Page>
    int run(Page& page, const std::string& text) {
        // The pause lets the last step's input be taken before the script ends.
        platform::ScriptParse parsed = platform::parse_script(text + "wait 20\n", "test");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();
        try {
            return page.run();
        } catch (const SessionEnded&) {
            return -1;
        }
    }
    int run_librarian(const std::string& text) {
        if (!librarian) librarian = std::make_unique<LibrarianPage>(*tk, *pb, services);
        return run(*librarian, text);
    }
    int run_notepad(const std::string& text) {
        if (!notepad) notepad = std::make_unique<NotepadPage>(*tk, *pb, services);
        return run(*notepad, text);
    }

    // The three-byte note messages the driver accepted since the last call.
    std::vector<std::vector<uint8_t>> sent_notes() {
        const auto calls = rig_.last()->calls();
        std::vector<std::vector<uint8_t>> out;
        for (std::size_t i = seen_; i < calls.size(); ++i)
            if (calls[i].result == 1 && calls[i].code == drivers::DRV_SEND_3 && (calls[i].bytes[0] & 0xE0) == 0x80)
                out.push_back(calls[i].bytes);
        seen_ = calls.size();
        return out;
    }
    int pixel(int x, int y) const { return kit.framebuffer().at(x, 347 - y); }

    TempDir dir_;
    RecordingRig rig_;
    std::unique_ptr<Context> ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ui::Toolkit> tk;
    std::unique_ptr<Playback> pb;
    pattern::PageServices services;
    std::unique_ptr<LibrarianPage> librarian;
    std::unique_ptr<NotepadPage> notepad;
    std::vector<int> messages;
    std::size_t seen_ = 0;
};

}  // namespace kadenzo::pages::test
