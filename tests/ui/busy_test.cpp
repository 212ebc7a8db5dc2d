// The busy indicator: its box drawn over the screen and taken away without
// a trace, the two lit cells of each step, the timer it starts and gives
// back, and the steps drawn only when the timer has asked for them.
#include "toolkit/busy.h"
#include "toolkit/progress_box.h"

#include "toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::ui {
namespace {

class BusyTest : public test::ToolkitTest {
protected:
    BusyTest() {
        tk->busy.timer.start = [this](std::function<void()> on_tick) {
            tick_now = std::move(on_tick);
            return timer_available;
        };
        tk->busy.timer.stop = [this] { ++stops; };
        // Something to cover: a pattern of lines across the box.
        for (int y = 150; y < 200; y += 3) draw_line(*tk, 250, y, 470, y + 5);
    }
    // The toolkit draws in all bits (15) on colour 0 here.
    static constexpr int kForeground = 15;
    static constexpr int kBackground = 0;
    // Cells 0..9 that are drawn: a lit cell has its frame.
    std::vector<int> lit_cells() const {
        std::vector<int> out;
        for (int i = 0; i < kBusyCells; ++i)
            if (count_of(busy_cell(i), kBackground) != busy_cell(i).width() * busy_cell(i).height()) out.push_back(i);
        return out;
    }

    std::function<void()> tick_now;
    bool timer_available = true;
    int stops = 0;
};

TEST_F(BusyTest, TheBoxComesAndGoesWithoutATrace) {
    const std::vector<uint8_t> before = pixels();
    busy_show(*tk, "Saving...");
    EXPECT_TRUE(tk->busy.active);
    EXPECT_NE(pixels(), before);
    EXPECT_TRUE(lit_cells().empty());  // nothing lit before the first tick
    const gfx::Rect text(285, 169, 432, 182);
    EXPECT_GT(count_of(text, kForeground), 20);  // the text
    EXPECT_EQ(busy_hide(*tk), 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_FALSE(tk->busy.active);
    EXPECT_EQ(stops, 1);
}

TEST_F(BusyTest, EachTickTheTimerAsksForLightsTwoCellsInBlockColours) {
    busy_show(*tk, "Saving...");
    ASSERT_TRUE(tick_now);
    const std::vector<uint8_t> shown = pixels();
    busy_poll(*tk);
    EXPECT_EQ(pixels(), shown);  // no tick yet: nothing drawn
    for (int step = 0; step < 20; ++step) {
        tick_now();
        busy_poll(*tk);
        const std::vector<int> lit = lit_cells();
        ASSERT_GE(lit.size(), 1u);
        ASSERT_LE(lit.size(), 2u);
        for (int cell : lit) {
            const gfx::Rect r = busy_cell(cell);
            const int colour = at(r.x1 + 3, r.y1 + 3);
            EXPECT_NE(std::find(progress_colors(false).begin(), progress_colors(false).end(), colour),
                      progress_colors(false).end());
            EXPECT_TRUE(all_of(gfx::Rect(r.x1, r.y1, r.x2, r.y1), kForeground));  // framed
        }
    }
    EXPECT_EQ(busy_hide(*tk), 0);
}

TEST_F(BusyTest, WithoutATimerTheBoxStillShowsAndNothingIsGivenBack) {
    timer_available = false;
    busy_show(*tk, "Loading...");
    EXPECT_TRUE(tk->busy.active);
    EXPECT_EQ(busy_hide(*tk), 0);
    EXPECT_EQ(stops, 0);
}

TEST_F(BusyTest, PollingRunsThePlaybackTick) {
    busy_show(*tk, "Saving...");
    const int before = ticks;
    busy_poll(*tk);
    EXPECT_EQ(ticks, before + 1);
    busy_hide(*tk);
}

}  // namespace
}  // namespace kadenzo::ui

namespace kadenzo::ui {
namespace {

// The progress box of a long render: the bar filled as far as the share
// done, the percentage under it, and the screen given back without a trace.
TEST_F(BusyTest, TheProgressBoxFillsItsBarAndLeavesNoTrace) {
    const std::vector<uint8_t> before = pixels();
    const gfx::Rect bar_inside(231, 164, 489, 178);
    {
        ProgressBox box(*tk, "Saving song.wav");
        EXPECT_EQ(count_of(bar_inside, kForeground), 0);
        box.show(42, 100);
        const int filled = count_of(bar_inside, kForeground);
        EXPECT_NEAR(filled, bar_inside.width() * bar_inside.height() * 42 / 100, 2 * bar_inside.height());
        EXPECT_GT(count_of(gfx::Rect(340, 144, 380, 157), kForeground), 10);  // "42%"
        present(*tk);
        EXPECT_EQ(platform.screenshot(testing::TempDir() + "progress_box.png"), "");
        box.show(100, 100);
        EXPECT_EQ(count_of(bar_inside, kForeground), bar_inside.width() * bar_inside.height());
    }
    EXPECT_EQ(pixels(), before);
}

}  // namespace
}  // namespace kadenzo::ui
