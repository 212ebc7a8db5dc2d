// Full-screen redraw on the 720 x 348 device: the screen erased, 26 rows of
// 80 characters and 100 framed boxes, as a busy page is drawn. Also the copy
// of the picture with the pointer that every present makes.
//
// The user-interface font is read from qav001a.fnt (the current directory, or
// the file named by KADENZO_FONT); without one an 8 x 13 font made in memory
// with about as much ink stands in.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/kit.h"

namespace {

using namespace kadenzo::gfx;

Font stand_in_font() {
    constexpr int width = 8, height = 13, count = 256;
    std::vector<uint8_t> glyphs(count * height);
    uint32_t state = 12345;
    for (int c = 33; c < 127; ++c)
        for (int row = 2; row < 11; ++row) {
            state = state * 214013 + 2531011;
            glyphs[c * height + row] = static_cast<uint8_t>((state >> 16) & 0x7E);
        }
    return make_font(width, height, count, std::move(glyphs)).font;
}

Font bench_font() {
    const char* named = std::getenv("KADENZO_FONT");
    FontResult r = load_font_file(named != nullptr ? named : "qav001a.fnt");
    return r.ok() ? std::move(r.font) : stand_in_font();
}

void redraw(Kit& kit, const std::vector<std::string>& lines) {
    kit.set_back(0);
    kit.erase_rect(full_screen());
    kit.set_pen(-1);
    const int row_height = kit.font_height();
    for (std::size_t i = 0; i < lines.size(); ++i)
        kit.draw_string(4, 340 - static_cast<int>(i) * row_height, lines[i]);
    for (int b = 0; b < 100; ++b) {
        const int x = (b % 10) * 71 + 2;
        const int y = (b / 10) * 34 + 2;
        const Rect box(x, y, x + 60, y + 28);
        kit.frame_rect(box);
        kit.frame_rect(box.inside());
    }
}

void BM_FullRedraw(benchmark::State& state) {
    const Font font = bench_font();
    Kit kit(DeviceMode{720, 348, 16});
    kit.set_font(&font);
    std::vector<std::string> lines;
    for (int row = 0; row < 26; ++row) {
        std::string line;
        for (int col = 0; col < 80; ++col) line += static_cast<char>(33 + (row * 80 + col) % 94);
        lines.push_back(line);
    }
    for (auto _ : state) {
        redraw(kit, lines);
        benchmark::DoNotOptimize(kit.framebuffer().row(0));
        benchmark::ClobberMemory();
    }
    state.counters["font_w"] = font.width;
    state.counters["font_h"] = font.height;
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_ComposeWithPointer(benchmark::State& state) {
    Kit kit(DeviceMode{720, 348, 16});
    kit.pointer().x = 300;
    kit.pointer().y = 150;
    kit.show_pointer();
    std::vector<uint32_t> out;
    for (auto _ : state) {
        compose_pointer_argb(kit.framebuffer(), kit.pointer(), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ComposeWithPointer)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
