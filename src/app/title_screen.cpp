// The title box and the start-up progress blocks.
#include "app/title_screen.h"

#include <ctime>

#include "toolkit/busy.h"

namespace kadenzo {

namespace {
constexpr const char* kTitle = "Kadenzo";
constexpr const char* kVersion = "Version 2.0b";
constexpr const char* kLegalNotice =
    "Kadenzo 2.0b  -  Copyright (C) 2026 the Kadenzo developers.  All rights reserved.";

constexpr int kVersionColour = 5;

// The boxes move down on the smaller devices so that they still fit.
struct TitleGeometry {
    gfx::Rect title{20, 280, 320, 320};
    gfx::Rect version{20, 269, 320, 280};
};

TitleGeometry title_geometry(const gfx::DeviceMode& mode) {
    TitleGeometry g;
    int max_x = mode.width - 1, max_y = mode.height - 1;
    if (max_x >= 650) return g;
    if (max_y < 520) g.title.y2 = 310;
    if (max_y < 420) g.title.y2 = 320;
    if (max_y < 220) g.version.y1 = 267;
    return g;
}
}  // namespace

void draw_title_box(gfx::Kit& kit, const gfx::Font& title_font, const gfx::Font& ui_font) {
    bool two_colour = kit.max_colour() == 1;
    kit.set_pen(-1);
    kit.set_back(0);
    kit.set_pattern(1);
    kit.erase_rect(gfx::full_screen());

    TitleGeometry g = title_geometry(kit.mode());
    kit.set_font(&title_font);
    kit.draw_string((g.title.x1 + g.title.x2) / 2, (g.title.y1 + g.title.y2) / 2, kTitle,
                    gfx::HAlign::centre, gfx::VAlign::middle);

    // The version box: colour 5 inside a white border (black on a two-colour display).
    kit.set_pen(two_colour ? 0 : kVersionColour);
    kit.paint_rect(g.version);
    kit.set_pen(-1);
    kit.frame_rect(g.version);
    kit.set_font(&ui_font);
    kit.draw_string((g.version.x1 + g.version.x2) / 2, (g.version.y1 + g.version.y2) / 2, kVersion,
                    gfx::HAlign::centre, gfx::VAlign::middle);

    // The legal notice in its strip at the bottom, under a line across the screen.
    kit.draw_string(360, 11, kLegalNotice, gfx::HAlign::centre, gfx::VAlign::middle);
    kit.line(0, 23, 719, 23);
}

void ProgressBlocks::step(unsigned seed) {
    bool two_colour = kit_.max_colour() == 1;
    if (step_ == 0) {
        random_.seed(seed % 0x4000);
        colours_ = ui::progress_colors(two_colour);
    }
    int x1 = 17 * step_ + 3, x2 = 17 * step_ + 20;
    for (int block = 0; block < 3; ++block) {
        int row = random_.next() % 5;
        int colour = colours_[random_.next() % 8];
        gfx::Rect r(x1, 100 + 13 * row, x2, 113 + 13 * row);
        if (two_colour) {
            kit_.fill_rect(r, colour);
        } else {
            kit_.set_pen(colour);
            kit_.paint_rect(r);
            kit_.set_pen(-1);
        }
        kit_.frame_rect(r);
    }
    ++step_;
}

unsigned time_of_day_seed() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<unsigned>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace kadenzo
