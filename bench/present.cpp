// The present path: handing a changed 720 x 348 framebuffer to the platform
// (the headless platform's copy, and the window's upload and scaling under an
// X server when DISPLAY is set), and laying the pointer over a picture.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/picture.h"
#include "platform/window_platform.h"

namespace {

using namespace kadenzo;

gfx::Kit make_screen() {
    gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    for (int i = 0; i < 40; ++i) {
        kit.set_pen(i % 16);
        kit.paint_rect(gfx::Rect(i * 17, 20, i * 17 + 15, 300));
    }
    kit.pointer().x = 360;
    kit.pointer().y = 170;
    kit.show_pointer();
    return kit;
}

void BM_HeadlessPresent(benchmark::State& state) {
    gfx::Kit kit = make_screen();
    platform::HeadlessPlatform platform(720, 348);
    for (auto _ : state) {
        kit.framebuffer().touch();  // something changed
        platform.present(kit.framebuffer(), kit.pointer());
    }
}
BENCHMARK(BM_HeadlessPresent)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ComposePointer(benchmark::State& state) {
    gfx::Kit kit = make_screen();
    platform::Picture picture;
    for (auto _ : state) {
        platform::compose_picture(kit.framebuffer(), kit.pointer(), picture);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
}
BENCHMARK(BM_ComposePointer)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WindowPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (xvfb-run) to measure the window");
        return;
    }
    platform::WindowOpen window = platform::open_window_platform(720, 348);
    if (!window.platform) {
        state.SkipWithError(window.error.c_str());
        return;
    }
    gfx::Kit kit = make_screen();
    for (auto _ : state) {
        kit.framebuffer().touch();
        window.platform->present(kit.framebuffer(), kit.pointer());
    }
}
BENCHMARK(BM_WindowPresent)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
