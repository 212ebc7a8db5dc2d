// Listing a directory of 10,000 documents in the file selector: the reading
// and sorting alone, and fsel_list with its drawing on the headless platform.
// Prints the median of several runs; the selector should stay well under the
// 100 ms a user notices.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/file_search.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "shell/find_font.h"
#include "toolkit/fsel.h"
#include "toolkit/fsel_listing.h"
#include "shell/program_toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFiles = 10000;
constexpr int kRuns = 15;

double median_ms(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::filesystem::path make_directory() {
    const auto dir = std::filesystem::temp_directory_path() / ("kadenzo_bench_fsel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Names in no order, of mixed case, so the sort has work to do.
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05d.kdz", i % 3 == 0 ? "Song" : "pattern", (i * 7919) % 100000);
        std::ofstream(dir / name) << "kdz";
    }
    return dir;
}

}  // namespace

int main() {
    using namespace kadenzo;
    const auto start_dir = std::filesystem::current_path();
    const auto dir = make_directory();
    std::filesystem::current_path(dir);

    const double read_ms = median_ms([] { ui::read_listing(".", "*.kdz", "*.mid", ui::kFselMaxEntries); });

    Context ctx;
    gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    platform::HeadlessPlatform platform(720, 348);
    ui::ProgramToolkit tk(ctx, kit, platform);
    gfx::Font font;
    const bool have_font = ui::find_font(ctx.search_path, (start_dir / "qav001a.fnt").string(), font) ||
                           ui::find_font(ctx.search_path, "qav001a.fnt", font);
    if (have_font) tk.ui_font = &font;
    std::array<char, 36> name{};
    ui::fsel_open(tk, 90, 258, name, "*.kdz", "*.mid", nullptr);
    const double list_ms = median_ms([&tk] { ui::fsel_list(tk); });
    const int count = tk.fsel.count();

    std::filesystem::current_path(start_dir);
    std::filesystem::remove_all(dir);
    std::printf("fsel_list, %d files (%d entries): median %.2f ms; reading and sorting alone: median %.2f ms "
                "(%d runs)\n",
                kFiles, count, list_ms, read_ms, kRuns);
    return 0;
}
