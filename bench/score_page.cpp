// The score page's drawing with a 2000-measure score, every measure painted:
// a full redraw of the page, the grid alone (what a view jump during
// playback draws), and one hscroll by a column (an arrow step).
//
// The user-interface font is looked up as the program does (run it from the
// run directory); without it the text is left out and a note says so.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "model/context.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "engine/playback.h"
#include "pages/score/score_page.h"
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "shell/program_toolkit.h"

namespace {

using namespace kadenzo;

struct Page {
    Context ctx;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    std::unique_ptr<ui::ProgramToolkit> tk;
    std::unique_ptr<Playback> pb;
    std::unique_ptr<ScorePage> page;

    Page() {
        if (ui::find_font(ctx.search_path, "qav001a.fnt", font) != 1)
            std::fprintf(stderr, "qav001a.fnt not found: measuring without text\n");
        tk = std::make_unique<ui::ProgramToolkit>(ctx, kit, platform);
        tk->ui_font = font.width > 0 ? &font : nullptr;
        tk->color_foreground = ctx.settings.color_foreground;
        tk->color_background = ctx.settings.color_background;
        ui::toolkit_start(*tk);
        pb = std::make_unique<Playback>(ctx);
        page = std::make_unique<ScorePage>(*tk, *pb, PageServices{});
        // Patterns of every kind, a run of each through the whole score.
        ctx.score.measure_count = kMeasureSlots;
        for (int m = 0; m < kMeasureSlots; ++m) ctx.score.pat[m] = static_cast<int16_t>((m / 3) % 23);
        for (int k = 0; k < 4; ++k) ctx.settings.type_pattern[k] = static_cast<int16_t>(4 + k);
        ctx.score.first_measure = 1000;
        page->score_build();
    }
};

void BM_FullRedraw(benchmark::State& state) {
    Page p;
    for (auto _ : state) p.page->redraw(nullptr, kRedrawAll);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_GridDraw(benchmark::State& state) {
    Page p;
    for (auto _ : state) p.page->grid_draw();
}
BENCHMARK(BM_GridDraw)->Unit(benchmark::kMicrosecond);

// One column right, then back, alternately: each iteration is one hscroll.
void BM_HScrollOneColumn(benchmark::State& state) {
    Page p;
    p.page->grid_draw();
    int step = 1;
    for (auto _ : state) {
        p.ctx.score.first_measure = static_cast<int16_t>(p.ctx.score.first_measure + step);
        p.page->hscroll(-step);
        step = -step;
    }
}
BENCHMARK(BM_HScrollOneColumn)->Unit(benchmark::kMicrosecond);

void BM_VScrollOneRow(benchmark::State& state) {
    Page p;
    p.page->grid_draw();
    int step = 1;
    for (auto _ : state) {
        p.ctx.score.first_row = static_cast<int16_t>(p.ctx.score.first_row + step);
        p.page->vscroll(step);
        step = -step;
    }
}
BENCHMARK(BM_VScrollOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
