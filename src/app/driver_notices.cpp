// The drivers' notices on screen and on the terminal.
#include "app/driver_notices.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/messages.h"

namespace kadenzo {

namespace {

constexpr std::string_view kSorry = "Sorry...";

// "kadenzo: ..." without the box's "Sorry...".
void print_lost(const std::string& text) {
    std::string_view line = text;
    if (line.starts_with(kSorry)) line.remove_prefix(kSorry.size());
    // The view's bytes are printed with an explicit length because a string_view need not end in a
    // null; e.g. "Sorry... disk full" prints as "kadenzo:  disk full".
    std::fprintf(stderr, "kadenzo: %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace

void show_driver_notices(ui::ProgramToolkit& tk, DriverManager& manager) {
    for (const drivers::DriverNotice& notice : manager.take_notices()) {
        // A lost take is also said on standard error before the box, so a run without a window
        // still reports it.
        if (notice.lost) print_lost(notice.text);
        const std::string text[] = {notice.text};
        const std::string button[] = {notice.lost ? "Drats!" : "OK"};
        // When the box could not give back the screen under it, the page is drawn again.
        if (ui::show_notice(tk, text, button).screen_lost) tk.ctx.hooks.redraw_page(tk.ctx);
    }
}

void print_driver_notices(DriverManager& manager) {
    for (const drivers::DriverNotice& notice : manager.take_notices()) {
        if (notice.lost) {
            print_lost(notice.text);
        } else {
            // Flushed at once so the line stands before later output or the process's end.
            std::printf("%s\n", notice.text.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace kadenzo
