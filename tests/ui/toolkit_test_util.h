// A toolkit on a 720 x 348 colour device with the headless platform and the
// real screen font, for the dialog and file-selector tests. Input is given
// either at once (the mouse moved, a button pressed) or as a script that the
// headless platform plays one step per wait, in the toolkit's own loops.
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
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "shell/program_toolkit.h"

namespace kadenzo::ui::test {

// Thrown by the test exit hook, so a test can watch fatal end the program.
struct FatalExit {
    int code;
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw FatalExit{code}; };
        hooks.poll_tick = [this](Context&) { ++ticks; };
        ctx = std::make_unique<Context>(hooks);
        // The tests run in the run directory, where the build puts the fonts.
        EXPECT_EQ(find_font(ctx->search_path, "qav001a.fnt", font), 1);
        tk = std::make_unique<ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        toolkit_start(*tk);
    }

    // Puts the pointer on a logical point.
    void point_at(int x, int y) {
        platform.move_mouse(kit.to_device_x(x), kit.to_device_y(y));
        read_mouse(*tk);
    }
    // Every button up, and the press of an earlier case forgotten.
    void let_go() {
        platform.release(platform::BUTTON_LEFT | platform::BUTTON_RIGHT);
        read_mouse(*tk);
    }
    // The left button goes down at (x, y) and the caller's loop has seen it.
    void press_at(int x, int y) {
        platform.move_mouse(kit.to_device_x(x), kit.to_device_y(y));
        platform.press(platform::BUTTON_LEFT);
        read_mouse(*tk);
    }
    // Steps the toolkit's loops will take, one per wait.
    void script(const std::string& text) {
        platform::ScriptParse parsed = platform::parse_script(text, "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
    }

    std::vector<uint8_t> pixels() const { return kit.framebuffer().pixels(); }
    // Colour index at a logical point (device y = 347 - y).
    int at(int x, int y) const { return kit.framebuffer().at(x, 347 - y); }
    // Every pixel of r (logical) in colour c.
    bool all_of(const gfx::Rect& r, int c) const {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (at(x, y) != c) return false;
        return true;
    }
    int count_of(const gfx::Rect& r, int c) const {
        int n = 0;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) n += at(x, y) == c;
        return n;
    }

    int ticks = 0;
    std::unique_ptr<Context> ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ProgramToolkit> tk;
};

}  // namespace kadenzo::ui::test
