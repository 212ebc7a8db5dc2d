// A toolkit on a 720 x 348 colour device with the headless platform and the
// real screen font, for the menu-bar tests; and a way to press on the bar and
// let a script of moves and a release play while mbar_track follows it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/context.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/script.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"
#include "shell/menu_track.h"
#include "shell/program_toolkit.h"

namespace kadenzo::ui::test {

struct ExitCalled {
    int code;
};

class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw ExitCalled{code}; };
        ctx = std::make_unique<Context>(hooks);
        // The tests run in the run directory, where the build puts the fonts.
        gfx::FontResult loaded = gfx::load_font_file("qav001a.fnt");
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        font = std::move(loaded.font);
        tk = std::make_unique<ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
    }

    // Builds and draws the bar of a page.
    void show_page_bar(int page) {
        ctx->settings.current_page = static_cast<int16_t>(page);
        mbar_build(*tk);
        mbar_draw(*tk);
    }

    // Presses the left button at a logical point, as the page saw it, then
    // lets mbar_track follow the script (moves, a release, shots). A script
    // without a release ends the run, which lets go of the button.
    void track(int x, int y, const std::string& script) {
        platform.move_mouse(kit.to_device_x(x), kit.to_device_y(y));
        platform.press(platform::BUTTON_LEFT);
        platform.mouse();  // the page's own read of the press
        tk->mouse_x = x;
        tk->mouse_y = y;
        tk->mouse_buttons = platform::BUTTON_LEFT;
        platform::ScriptParse parsed = platform::parse_script(script, "track");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        mbar_track(*tk);
    }

    std::vector<uint8_t> pixels() const { return kit.framebuffer().pixels(); }
    // Colour index at a logical point (device y = 347 - y).
    int at(int x, int y) const { return kit.framebuffer().at(x, 347 - y); }

    std::unique_ptr<Context> ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ProgramToolkit> tk;
};

}  // namespace kadenzo::ui::test
