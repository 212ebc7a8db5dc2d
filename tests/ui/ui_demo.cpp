// A test-only program that shows the dialog toolkit and the file selector:
// a sample dialog with value buttons, option buttons, a text entry and a
// greyed button, then a "Save File" dialog with the file selector on a real
// directory and the question before replacing a file.
//   ui_demo [--headless] [--script FILE] [-sample] [DIRECTORY]
// DIRECTORY (default: the current one) becomes the working directory;
// -sample first fills it with sample documents and folders. With a script
// the run is headless and `shot` lines take screenshots. The choices made are
// printed at the end.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/context.h"
#include "model/file_search.h"
#include "gfx/device_mode.h"
#include "gfx/kit.h"
#include "platform/platform_start.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "ui_demo_dialogs.h"

namespace kadenzo::ui::demo {
namespace {

// Sample documents with fixed sizes and dates, so every run shows the same.
void fill_sample_directory(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "drums");
    std::filesystem::create_directories(dir / "songs");
    const char* names[] = {"bossa.kdz",   "funk.kdz",   "groove01.kdz", "groove02.kdz", "Latin.KDZ",
                           "march.kdz",   "polka.kdz",  "reggae.kdz",   "rock.kdz",     "shuffle.kdz",
                           "swing.kdz",   "waltz.kdz",  "intro.mid",    "outro.mid",    "a_very_long_pattern_name.kdz",
                           "notes.txt",   "zydeco.kdz", "tango.kdz"};
    int i = 0;
    for (const char* name : names) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(1000 + 937 * i), 'k');
        // 1994-03-05 09:00 UTC plus i days and i hours.
        const std::time_t t = 762858000 + static_cast<std::time_t>(i) * 90000;
        struct timespec times[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        ++i;
    }
}

// The page behind the dialogs: a title, the fill patterns as swatches.
void draw_page(ProgramToolkit& tk) {
    use_normal_colours(tk);
    clear_screen(tk);
    frame_box(tk, gfx::Rect(0, 0, 719, 347), 2);
    draw_text(tk, 16, 330, "Kadenzo dialog toolkit");
    for (int p = 0; p < 32; ++p) {
        const gfx::Rect swatch(16 + 21 * p, 8, 33 + 21 * p, 40);
        paint_box(tk, swatch, p, 15 - p % 8);
    }
}

int run(int argc, char** argv) {
    platform::PlatformOptions options = platform::take_platform_options(argc, argv);
    const gfx::DeviceMode mode = gfx::mode_for_device_code(gfx::DEVICE_CODE_DETECTED);
    platform::PlatformStart start = platform::start_platform(options, mode.width, mode.height);
    if (!start.platform) {
        std::printf("%s\n", start.message.c_str());
        return start.exit_code;
    }
    Context ctx;
    const char* path_variable = std::getenv("PATH");
    set_search_path(ctx.search_path, path_variable ? path_variable : "");
    gfx::Font font;
    const std::string font_name = std::string("qav001") + gfx::font_letter(mode) + ".fnt";
    if (!find_font(ctx.search_path, font_name, font)) {
        std::printf("\nKadenzo can't find its font file: %s\n", font_name.c_str());
        return 0;
    }
    bool sample = false;
    std::string directory = ".";
    for (std::size_t i = 1; i < options.arguments.size(); ++i) {
        if (options.arguments[i] == "-sample") sample = true;
        else directory = options.arguments[i];
    }
    if (sample) fill_sample_directory(directory);
    std::error_code ec;
    std::filesystem::current_path(directory, ec);
    if (ec) {
        std::printf("ui_demo: can't use the directory %s: %s\n", directory.c_str(), ec.message().c_str());
        return 2;
    }

    gfx::Kit kit(mode);
    ProgramToolkit tk(ctx, kit, *start.platform);
    tk.ui_font = &font;
    ctx.hooks.graphics_off = [&tk](Context&) { graphics_off(tk); };
    tk.page_redraw[0] = [&tk](const gfx::Rect*, int) { draw_page(tk); };
    toolkit_start(tk);
    draw_page(tk);

    const SampleValues values = sample_dialog(tk);
    std::printf("sample dialog: %s tempo %d beats %d feel %d name \"%s\"\n", values.accepted ? "OK" : "Cancel",
                values.tempo, values.beats, values.feel, values.name.c_str());
    const std::string file = save_file_dialog(tk);
    std::printf("save file: %s\n", file.empty() ? "(cancelled)" : file.c_str());
    graphics_off(tk);
    return 0;
}

}  // namespace
}  // namespace kadenzo::ui::demo

int main(int argc, char** argv) { return kadenzo::ui::demo::run(argc, argv); }
