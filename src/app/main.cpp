// Kadenzo's entry point: takes the platform's own options off the command
// line, opens the window (or the headless platform), shows the title screen
// with its progress blocks and waits for the user.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/title_screen.h"
#include "core/context.h"
#include "core/file_search.h"
#include "core/lcg.h"
#include "gfx/device_mode.h"
#include "gfx/kit.h"
#include "platform/options.h"
#include "platform/platform_start.h"
#include "ui/find_font.h"

namespace kadenzo {
namespace {

// Loads one of the two font files; on failure ends the program the way a
// missing font always has.
gfx::Font load_font_or_exit(const SearchPath& search_path, const std::string& name) {
    gfx::Font font;
    if (ui::find_font(search_path, name, font)) return font;
    std::printf("\nKadenzo can't find its font file: %s\n", name.c_str());
    std::printf("Please see the Installation Guide for details.\n\n");
    std::exit(0);
}

void show(platform::Platform& platform, gfx::Kit& kit) { platform.present(kit.framebuffer(), kit.pointer()); }

// Until the pages exist: any key, any click or closing the window ends the run.
void wait_for_user(platform::Platform& platform, gfx::Kit& kit) {
    for (;;) {
        show(platform, kit);
        platform::Key key;
        if (platform.poll_key(key) || platform.quit_requested()) return;
        platform::MouseState m = platform.mouse();
        kit.pointer().x = m.x;
        kit.pointer().y = m.y;
        if (m.buttons != 0) return;
        platform.wait(100);
    }
}

int run(int argc, char** argv) {
    platform::PlatformOptions options = platform::take_platform_options(argc, argv);
    gfx::DeviceMode mode = gfx::mode_for_device_code(gfx::DEVICE_CODE_DETECTED);
    platform::PlatformStart start = platform::start_platform(options, mode.width, mode.height);
    if (!start.platform) {
        std::printf("%s\n", start.message.c_str());
        return start.exit_code;
    }
    platform::Platform& platform = *start.platform;
    gfx::Kit kit(mode);

    SearchPath search_path;
    const char* path_variable = std::getenv("PATH");
    set_search_path(search_path, path_variable ? path_variable : "");
    char letter = gfx::font_letter(mode);
    gfx::Font title_font = load_font_or_exit(search_path, std::string("kdz001") + letter + ".fnt");
    gfx::Font ui_font = load_font_or_exit(search_path, std::string("qav001") + letter + ".fnt");
    draw_title_box(kit, title_font, ui_font);

    Lcg random;
    ProgressBlocks progress(kit, random);
    unsigned seed = time_of_day_seed();
    while (progress.steps_taken() < kProgressSteps) {
        progress.step(seed);
        show(platform, kit);
    }

    platform.warp_mouse(kit.to_device_x(359), kit.to_device_y(173));
    kit.pointer().x = kit.to_device_x(359);
    kit.pointer().y = kit.to_device_y(173);
    kit.show_pointer();
    wait_for_user(platform, kit);
    return 0;
}

}  // namespace
}  // namespace kadenzo

int main(int argc, char** argv) { return kadenzo::run(argc, argv); }
