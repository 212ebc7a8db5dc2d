// The score page on a headless 720 x 348 colour screen with a recording
// driver, its clock counted by hand: scripted drags, clicks and keys paint,
// clear and scroll the score; the document and the pixels are checked, and a
// scrolled picture is compared with the same view drawn from scratch.
#include "pages/score/score_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../playback/page_test_rig.h"
#include "gfx/patterns.h"
#include "engine/clock_engine.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo {
namespace {

struct Point {
    int x, y;
};

constexpr int kMarkColour = 4;  // the type colours the tests give every kind of pattern

class ScorePageTest : public ::testing::Test, protected PageTestRig {
protected:
    ScorePageTest() {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        start_playback();
        PageServices services;
        services.answer_quit_request = [] { throw SessionEnded{}; };
        page = std::make_unique<ScorePage>(*tk, *pb, services);
        for (int k = 0; k < 4; ++k) {
            ctx->settings.type_color[k] = kMarkColour;
            ctx->settings.type_pattern[k] = gfx::PATTERN_SOLID;
        }
        tk->scroll_repeat_ms = 20;
    }
    ~ScorePageTest() override { page.reset(); }

    // Runs the page over the script: the page it went to, or -1 when the
    // script ended first.
    int run(const std::string& text) {
        return run_script(text, [&] { return page->run(PageId::score); });
    }

    // The logical point at the centre of a grid cell.
    Point cell(int column, int row) const {
        const ScoreGrid g = score_grid_geometry(kit);
        return {kit.to_logical_x((g.x[column] + g.x[column + 1]) / 2), kit.to_logical_y((g.y[row] + g.y[row + 1]) / 2)};
    }
    std::string at(const Point& p) const { return std::to_string(p.x) + " " + std::to_string(p.y); }
    int pixel(const Point& p) const { return kit.framebuffer().at(kit.to_device_x(p.x), kit.to_device_y(p.y)); }
    bool marked(int column, int row) const { return pixel(cell(column, row)) == kMarkColour; }

    // measure m plays pattern m % 50 for m < n; measure_count = count.
    void fill(int n, int count) {
        ctx->score.measure_count = static_cast<int16_t>(count);
        for (int m = 0; m < kMeasureSlots; ++m) ctx->score.pat[m] = static_cast<int16_t>(m < n ? m % 50 : -1);
    }
    // The grid's pixels (with the number row and the scroll bars).
    std::vector<uint8_t> grid_pixels() const {
        std::vector<uint8_t> out;
        const gfx::Framebuffer& fb = kit.framebuffer();
        for (int y = kit.to_device_y(294); y <= kit.to_device_y(4); ++y)
            for (int x = kit.to_device_x(132); x <= kit.to_device_x(636); ++x) out.push_back(fb.at(x, y));
        return out;
    }
    // The picture the page shows now against the same view drawn afresh.
    void expect_same_as_fresh_drawing() {
        const std::vector<uint8_t> scrolled = grid_pixels();
        page->grid_draw();
        EXPECT_TRUE(scrolled == grid_pixels()) << "the scrolled picture differs from a fresh drawing";
    }

    std::unique_ptr<ScorePage> page;
};

TEST_F(ScorePageTest, TheGridHas28ColumnsOf16AndRowsOf11DevicePixels) {
    const ScoreGrid g = score_grid_geometry(kit);
    EXPECT_EQ(g.column_width, 16);
    EXPECT_EQ(g.row_height, 11);
    EXPECT_EQ(g.x[0], 132);
    EXPECT_EQ(g.x[28], 132 + 28 * 16);
    EXPECT_EQ(g.y[23], kit.to_device_y(20));  // rows count up from the bottom edge
    EXPECT_EQ(g.y[0], kit.to_device_y(20) - 23 * 11);
}

TEST_F(ScorePageTest, DraggingPaintsARunAndAClickOnAPaintedCellClearsIt) {
    ctx->score.pat[5] = 1;
    ctx->settings.work_changed = 0;
    // Drag along row 0 over columns 1..6; then click measure 6's cell to
    // clear it and measure 5's empty cell in row 3 to move it there.
    run("drag " + at(cell(1, 0)) + " " + at(cell(6, 0)) + "\n" + "click " + at(cell(6, 0)) + "\n" + "click " +
        at(cell(5, 3)) + "\n");
    const std::vector<int16_t> expected = {-1, 0, 0, 0, 0, 3, -1, -1};
    EXPECT_EQ(std::vector<int16_t>(ctx->score.pat.begin(), ctx->score.pat.begin() + 8), expected);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(marked(c, 0)) << c;
    EXPECT_FALSE(marked(6, 0));
    EXPECT_FALSE(marked(5, 1));  // the old mark of measure 5 is gone
    EXPECT_TRUE(marked(5, 3));
    EXPECT_FALSE(marked(0, 0));
}

TEST_F(ScorePageTest, MarksTakeTheColourOfTheirPatternsType) {
    // Pattern 0 has notes only, 1 notes and auto fill, 2 auto fill only, 3 nothing.
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    ASSERT_TRUE(insert_note(*ctx, 1, 0, 0, 1, 0, false));
    ctx->patterns[1].lines[3].fill_percent = 20;
    ctx->patterns[2].lines[0].fill_percent = 50;
    for (int k = 0; k < 4; ++k) ctx->settings.type_color[k] = static_cast<int16_t>(2 + k);
    for (int m = 0; m < 4; ++m) ctx->score.pat[m] = static_cast<int16_t>(m);
    run("");
    for (int m = 0; m < 4; ++m) EXPECT_EQ(pixel(cell(m, m)), 2 + m) << m;
}

TEST_F(ScorePageTest, ArrowsTrackThumbAndKeysScrollAndTheScrolledPictureIsRight) {
    fill(60, 100);
    // The right arrow once, then held; the track right of the thumb.
    run("click 624 10\n");
    EXPECT_EQ(ctx->score.first_measure, 1);
    expect_same_as_fresh_drawing();
    run("press 624 10\nwait 700\nrelease 624 10\n");
    const int held = ctx->score.first_measure;
    EXPECT_GT(held, 3);  // repeats after the pause
    expect_same_as_fresh_drawing();
    run("click 600 10\n");
    EXPECT_EQ(ctx->score.first_measure, std::min(72, held + 27));
    ctx->score.first_measure = 30;
    run("click 140 10\nkey Right\nkey Right\nkey Left\n");
    EXPECT_EQ(ctx->score.first_measure, 30);
    expect_same_as_fresh_drawing();
    // Down, PgDn, the down arrow held to the bottom, Up.
    run("key Down\n");
    EXPECT_EQ(ctx->score.first_row, 1);
    expect_same_as_fresh_drawing();
    run("key PgDn\nkey Up\n");
    EXPECT_EQ(ctx->score.first_row, 22);
    expect_same_as_fresh_drawing();
    run("press 593 25\nwait 900\nrelease 593 25\n");
    EXPECT_EQ(ctx->score.first_row, 27);
    expect_same_as_fresh_drawing();
    // Home goes back to measure 1 and pattern 1; End shows the first empty
    // measure (60) in the last column.
    run("key Home\n");
    EXPECT_EQ(ctx->score.first_measure, 0);
    EXPECT_EQ(ctx->score.first_row, 0);
    run("key End\n");
    EXPECT_EQ(ctx->score.first_measure, 60 - 27);
}

TEST_F(ScorePageTest, TheThumbTakesATypedMeasure) {
    fill(60, 100);
    run("click 177 10\ntype \"50\"\nkey Enter\n");
    EXPECT_EQ(ctx->score.first_measure, 49);
    // Typing 0 shows measure 1; past the end shows the last view.
    const gfx::Rect thumb = tk->sbox.br[kScoreHThumb];
    run("click " + std::to_string((thumb.x1 + thumb.x2) / 2) + " 10\ntype \"0\"\nkey Enter\n");
    EXPECT_EQ(ctx->score.first_measure, 0);
    run("click 177 10\ntype \"999\"\nkey Enter\n");
    EXPECT_EQ(ctx->score.first_measure, 72);
}

TEST_F(ScorePageTest, RightClicksOnTheTracksStepByTheNumberIntervalAndFiveRows) {
    fill(60, 100);
    ctx->score.number_interval = 8;
    run("rclick 400 10\nrclick 593 100\n");
    EXPECT_EQ(ctx->score.first_measure, 8);
    EXPECT_EQ(ctx->score.first_row, 5);
    expect_same_as_fresh_drawing();
}

TEST_F(ScorePageTest, WithTwentyEightMeasuresThereIsNoThumbAndNoScrolling) {
    fill(10, 28);
    run("click 624 10\nclick 400 10\nkey Right\nkey End\n");
    EXPECT_EQ(ctx->score.first_measure, 0);
    const gfx::Rect track = tk->sbox.br[kScoreHTrack];
    for (int x = track.x1 + 1; x < track.x2; x += 7)
        EXPECT_EQ(kit.framebuffer().at(kit.to_device_x(x), kit.to_device_y(10)), ctx->settings.color_background) << x;
}

TEST_F(ScorePageTest, NamesShowFourteenCharactersOfTheVisiblePatterns) {
    std::snprintf(ctx->patterns[23].name.data(), ctx->patterns[23].name.size(), "%s", "ABCDEFGHIJKLMNOPQRSTUVW");
    ctx->score.first_row = 23;
    run("");
    // The row's cell holds 14 characters' ink and no more.
    const gfx::Rect name = tk->sbox.br[kScoreNameCell];
    int right_ink = 0;
    for (int y = name.y1 + 1; y < name.y2; ++y)
        for (int x = name.x1 + 1; x < name.x2; ++x)
            if (kit.framebuffer().at(x, kit.to_device_y(y)) != ctx->settings.color_background) right_ink = std::max(right_ink, x);
    // One space, then 8-pixel characters: the 14th ends before the 15th begins.
    EXPECT_GT(right_ink, name.x1 + 8 * 14);
    EXPECT_LT(right_ink, name.x1 + 8 * 15);
}

TEST_F(ScorePageTest, PageKeysAndTheOptionsMenuKeepTheirMarks) {
    EXPECT_EQ(run("key Alt-F2\nkey Alt-3\nkey Alt-P\nkey Alt-R\n"), -1);
    EXPECT_EQ(ctx->play_settings.play_range_mode, 2);
    EXPECT_TRUE(tk->mbar.checked(ui::score_menu::kOptions, 2));
    EXPECT_FALSE(tk->mbar.checked(ui::score_menu::kOptions, 0));
    EXPECT_EQ(ctx->play_settings.loop_play, 1);
    EXPECT_TRUE(tk->mbar.checked(ui::score_menu::kOptions, ui::score_menu::options::kLoop));
    EXPECT_EQ(ctx->play_settings.follow_play, 0);
    EXPECT_FALSE(tk->mbar.checked(ui::score_menu::kDisplay, ui::score_menu::display::kScrollDuringPlay));
    EXPECT_EQ(run("key Alt-F3\n"), 2);
    EXPECT_EQ(run("key Alt-F1\n"), 0);
}

TEST_F(ScorePageTest, MenuEntriesAndTheirKeysActOnTheScoreAndTheOptions) {
    ctx->settings.current_page = 1;
    ui::mbar_build(*tk);
    namespace sm = ui::score_menu;
    // A drag from the menu's title to the entry's centre, as a user chooses.
    auto choose = [&](int m, int item) {
        const gfx::Rect t = tk->mbar.br[m], e = tk->mbar.menu[m].br[item];
        return "drag " + std::to_string((t.x1 + t.x2) / 2) + " " + std::to_string((t.y1 + t.y2) / 2) + " " +
               std::to_string((e.x1 + e.x2) / 2) + " " + std::to_string((e.y1 + e.y2) / 2) + "\n";
    };
    fill(40, 40);
    ctx->mctrl.recording_enabled = 1;
    run(choose(sm::kOptions, sm::options::kPlayViewed) + choose(sm::kOptions, sm::options::kLoop) +
        choose(sm::kOptions, sm::options::kExternalControl) + choose(sm::kDisplay, sm::display::kScrollDuringPlay) +
        choose(sm::kEdit, sm::edit::kGoToEnd));
    EXPECT_EQ(ctx->play_settings.play_range_mode, 2);
    EXPECT_TRUE(tk->mbar.checked(sm::kOptions, sm::options::kPlayViewed));
    EXPECT_FALSE(tk->mbar.checked(sm::kOptions, sm::options::kPlayAll));
    EXPECT_EQ(ctx->play_settings.loop_play, 1);
    EXPECT_EQ(ctx->mctrl.external_control_enabled, 1);
    EXPECT_EQ(ctx->mctrl.recording_enabled, 0);  // external control turns recording off
    EXPECT_EQ(ctx->play_settings.follow_play, 0);
    EXPECT_EQ(ctx->score.first_measure, 12);  // every slot up to 40 used: the last view
    // Insert by the menu, append by its key: a click on a column acts there.
    run(choose(sm::kEdit, sm::edit::kInsertMeasures) + "click " + at(cell(2, 5)) + "\nkey Alt-A\nclick " +
        at(cell(0, 5)) + "\n");
    EXPECT_EQ(ctx->score.measure_count, 42);
    // Measure 15 (column 2) was inserted, then one appended after measure 13
    // (column 0): 12, empty, 13, empty, 14.
    const std::vector<int16_t> expected = {12, -1, 13, -1, 14};
    EXPECT_EQ(std::vector<int16_t>(ctx->score.pat.begin() + 12, ctx->score.pat.begin() + 17), expected);
    EXPECT_EQ(run(choose(sm::kPage, ui::page_menu::kLibrarian)), 2);
}

// A redraw of any rectangle (what a dialog asks when it could not save the
// screen under it) puts back exactly the picture that was there.
TEST_F(ScorePageTest, ARedrawOfARectangleRestoresThePicture) {
    fill(60, 100);
    ctx->score.first_measure = 20;
    run("");
    const std::vector<uint8_t> before = kit.framebuffer().pixels();
    const gfx::Rect rects[] = {
        gfx::Rect(300, 100, 400, 200),  // inside the grid
        gfx::Rect(100, 300, 600, 347),  // the menu bar and "Play", the number row
        gfx::Rect(560, 0, 719, 200),    // the vertical bar and the tempo box
        gfx::Rect(0, 0, 160, 150),      // names, the left arrow
        gfx::full_screen(),
    };
    for (const gfx::Rect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2);
        page->redraw(&r, 0);
        EXPECT_TRUE(kit.framebuffer().pixels() == before);
    }
}

// The right button on a cell, while stopped, plays the row's pattern once:
// pattern 3 (row 2) with a note on line 0.
TEST_F(ScorePageTest, ARightClickOnTheGridAuditionsTheRowsPattern) {
    ctx->patterns[2].lines[0].key = 50;
    ctx->patterns[2].lines[0].channel = 9;
    ASSERT_TRUE(insert_note(*ctx, 2, 0, 0, 1, 0, false));
    pb->wait_for_tick = [this] {
        ClockEngine& e = pb->engine;
        clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
        poll_playback(*pb);
    };
    run("rclick " + at(cell(4, 2)) + "\n");
    std::vector<std::vector<uint8_t>> notes;
    for (const auto& call : rig_.last()->calls())
        if (call.result == 1 && call.code == drivers::DRV_SEND_3) notes.push_back(call.bytes);
    EXPECT_EQ(notes, (std::vector<std::vector<uint8_t>>{{0x99, 50, 127}, {0x99, 50, 0}}));
    EXPECT_EQ(ctx->rt.playing, 0);
    EXPECT_EQ(ctx->score.pat[4], -1);  // the audition paints nothing
}

// The page loop follows the playback: the view jumps where the tick asked.
TEST_F(ScorePageTest, TheViewJumpsWhereThePlaybackAsks) {
    fill(100, 100);
    page->score_build();
    ctx->play.play_display = kDisplayScrollScore;
    ctx->play.display_first_measure = 56;
    page->follow_playback();
    EXPECT_EQ(ctx->score.first_measure, 56);
    EXPECT_EQ(ctx->play.play_display, 0);
    const std::vector<uint8_t> followed = grid_pixels();
    page->grid_draw();
    EXPECT_TRUE(followed == grid_pixels());
    EXPECT_TRUE(marked(0, 6));  // measure 57 plays pattern 7
}

}  // namespace
}  // namespace kadenzo
