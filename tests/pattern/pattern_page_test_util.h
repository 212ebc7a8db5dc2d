// The pattern page on a headless 720 x 348 colour screen with a recording
// driver, its clock counted by hand: a test gives a script of clicks, drags
// and keys, runs the page until the script ends, and checks the document and
// what the driver received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../playback/page_test_rig.h"
#include "pages/pattern/pattern_page.h"

namespace kadenzo::pattern::test {

struct Point {
    int x, y;
};

class PatternPageTest : public ::testing::Test, protected PageTestRig {
protected:
    PatternPageTest() {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        start_playback();
        PageServices services;
        services.answer_quit_request = [] { throw SessionEnded{}; };
        page = std::make_unique<PatternPage>(*tk, *pb, services);
        for (int i = 0; i < kLineCount; ++i) ctx->patterns[0].lines[i].key = static_cast<int8_t>(36 + i);
    }
    ~PatternPageTest() override { page.reset(); }

    // Runs the page over the script: the page it went to, or -1 when the
    // script ended first.
    int run(const std::string& text) {
        return run_script(text, [&] { return page->run(PageId::pattern); });
    }

    // The logical point at the centre of a grid cell of the current pattern.
    Point cell(int line, int division) const {
        const PatternGrid g = grid_geometry(kit, ctx->patterns[ctx->settings.current_pattern]);
        const int x = (g.x[division] + g.x[division + 1]) / 2;
        const int y = (g.y[line] + g.y[line + 1]) / 2;
        return {kit.to_logical_x(x), kit.to_logical_y(y)};
    }
    std::string at(const Point& p) const { return std::to_string(p.x) + " " + std::to_string(p.y); }
    std::string drag(const Point& a, const Point& b) const { return "drag " + at(a) + " " + at(b) + "\n"; }

    void add_note(int line, int start, int length, int loudness = 0, int p = 0) {
        ASSERT_TRUE(insert_note(*ctx, p, line, start, length, loudness, false));
    }
    // (line, start, length, loudness) of every note of pattern p, in order.
    std::vector<std::vector<int>> notes(int p = 0) {
        std::vector<std::vector<int>> out;
        for (int i = 0; i < ctx->patterns[p].note_count; ++i) {
            const Note& n = note_at(*ctx, p, i);
            out.push_back({n.line, n.start, n.length, n.loudness});
        }
        return out;
    }
    // The three-byte messages the driver accepted since the last call.
    std::vector<std::vector<uint8_t>> sent() {
        const auto calls = rig_.last()->calls();
        std::vector<std::vector<uint8_t>> out;
        for (std::size_t i = seen_; i < calls.size(); ++i)
            if (calls[i].result == 1 && calls[i].code == drivers::DRV_SEND_3) out.push_back(calls[i].bytes);
        seen_ = calls.size();
        return out;
    }
    std::unique_ptr<PatternPage> page;
    std::size_t seen_ = 0;
};

}  // namespace kadenzo::pattern::test
