// The drawing operations: colours normal and reversed, frames, inversion,
// greying, option buttons, centred and field text, saving under a box; each
// keeps the pointer's hide count balanced and polls the playback tick.
#include "toolkit/draw.h"

#include <gtest/gtest.h>

#include "toolkit_test_util.h"

namespace kadenzo::ui::test {
namespace {

using gfx::Rect;


class DrawTest : public ToolkitTest {
protected:
    // The bounding box of the pixels of colour c inside r.
    Rect ink(const Rect& r, int c) const {
        int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (at(x, y) == c) {
                    x1 = std::min(x1, x), x2 = std::max(x2, x);
                    y1 = std::min(y1, y), y2 = std::max(y2, y);
                }
        Rect out;
        out.x1 = static_cast<int16_t>(x1), out.y1 = static_cast<int16_t>(y1);
        out.x2 = static_cast<int16_t>(x2), out.y2 = static_cast<int16_t>(y2);
        return out;
    }
};

TEST_F(DrawTest, ReversedColoursAreTheComplementsOfBothWords) {
    tk->color_foreground = 4;
    tk->color_background = 1;
    use_reversed_colours(*tk);
    EXPECT_EQ(tk->pen_word, ~4);
    EXPECT_EQ(tk->back_word, ~1);
    const Rect r(100, 100, 140, 120);
    erase_inside(*tk, r);
    EXPECT_TRUE(all_of(r.inside(), (~1) & 15));  // colour 14, not a swap to 4
    use_normal_colours(*tk);
    erase_inside(*tk, r);
    EXPECT_TRUE(all_of(r.inside(), 1));
}

TEST_F(DrawTest, FrameBoxDrawsNFramesInward) {
    const Rect r(200, 100, 260, 150);
    frame_box(*tk, r, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(at(r.x1 + i, r.y1 + 20), 15) << i;
        EXPECT_EQ(at(r.x2 - i, r.y2 - i), 15) << i;
    }
    EXPECT_EQ(at(r.x1 + 3, r.y1 + 20), 0);
    EXPECT_TRUE(all_of(r.shrunk(3), 0));
}

TEST_F(DrawTest, InvertTwiceRestoresAndKeepsTheEdge) {
    const Rect r(10, 10, 300, 200);
    draw_text(*tk, 20, 100, "Pattern");
    frame_box(*tk, r, 1);
    const auto before = pixels();
    invert_inside(*tk, r);
    EXPECT_EQ(at(r.x1, r.y1), 15);       // the edge is not inverted
    EXPECT_EQ(at(r.x1 + 1, r.y1 + 1), 15);  // the inside is
    invert_inside(*tk, r);
    EXPECT_EQ(pixels(), before);
}

TEST_F(DrawTest, GreyInsideTurnsHalfTheInkToBackgroundAndRestoresTheKit) {
    for (int background : {0, 15}) {
        tk->color_background = background;
        tk->color_foreground = 15 - background;
        use_normal_colours(*tk);
        const Rect r(100, 100, 131, 131);
        paint_box(*tk, r, 1, tk->color_foreground);
        grey_inside(*tk, r);
        const Rect in = r.inside();
        EXPECT_EQ(count_of(in, background), in.width() * in.height() / 2) << background;
        EXPECT_EQ(kit.pattern(), gfx::PATTERN_SOLID);
        EXPECT_EQ(kit.transfer_mode(), gfx::TRANSFER_REPLACE);
    }
}

TEST_F(DrawTest, OptionButtonIsErasedFramedAndMarkedWhenOn) {
    const Rect r(300, 200, 320, 212);
    fill_inside(*tk, Rect(290, 190, 330, 222), 1);
    option_button(*tk, r, 0);
    EXPECT_EQ(at(310, r.y1), 15);           // the frame's bottom edge
    EXPECT_EQ(at(310, 206), 0);             // erased middle
    EXPECT_EQ(at(r.x1, r.y1), 0);           // a rounded corner
    option_button(*tk, r, 1);
    EXPECT_EQ(at(310, 206), 15);            // the mark
    EXPECT_EQ(at(r.x1 + 1, 206), 0);        // 3 pixels in from the side
    EXPECT_EQ(at(310, r.y1 + 1), 0);        // 2 pixels in from the bottom
    // Dark on light, as the program draws: the mark is dark too.
    tk->color_foreground = 0;
    tk->color_background = 15;
    use_normal_colours(*tk);
    option_button(*tk, r, 1);
    EXPECT_EQ(at(310, 206), 0);
    EXPECT_EQ(at(r.x1 + 1, 206), 15);
}

TEST_F(DrawTest, LabelIsCentredBothWaysAndFieldStartsOneSpaceIn) {
    const Rect r(100, 100, 299, 129);
    frame_box(*tk, r, 1);
    draw_label(*tk, r, "HHHH");
    const Rect box = ink(r.inside(), 15);
    // 4 glyphs of 8: 32 columns centred in 200.
    EXPECT_EQ(box.x1 - r.x1, 84 + 1);
    EXPECT_NEAR((box.y1 + box.y2) / 2.0, (r.y1 + r.y2) / 2.0, 1.5);
    draw_field(*tk, r, "HHHH");
    EXPECT_EQ(ink(r.inside(), 15).x1, r.x1 + 8 + 1);  // one space (8) in, the H's own blank column
    EXPECT_EQ(at(r.x1, r.y1), 15);                    // the edge stays
}

TEST_F(DrawTest, TextNeverSpillsOutOfItsField) {
    const Rect r(100, 100, 140, 120);
    draw_field(*tk, r, "a very long text indeed");
    EXPECT_TRUE(all_of(Rect(r.x2 + 1, r.y1, r.x2 + 200, r.y2), 0));
}

TEST_F(DrawTest, SaveUnderKeepsTheScreenOnlyUpTo65535Bytes) {
    draw_text(*tk, 220, 200, "underneath");
    const auto before = pixels();
    std::vector<uint8_t> saved;
    const Rect small(210, 188, 510, 288);
    save_under(*tk, small, saved, 3);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(at(small.x1 + 2, 230), 15);
    EXPECT_EQ(at(small.x1 + 3, 230), 0);
    kit.restore_rect(small, saved);
    EXPECT_EQ(pixels(), before);
    save_under(*tk, gfx::full_screen(), saved, 1);  // 720 x 348 at 4 bits is too large
    EXPECT_TRUE(saved.empty());
}

TEST_F(DrawTest, EveryOperationHidesThePointerOnlyWhileItDrawsAndPollsTheTick) {
    const int hidden = kit.pointer().hide_count;
    const Rect r(100, 100, 200, 150);
    std::vector<uint8_t> saved;
    int before = ticks;
    frame_box(*tk, r, 3);
    invert_inside(*tk, r);
    fill_inside(*tk, r, 4);
    paint_box(*tk, r, 3, 9);
    erase_inside(*tk, r);
    grey_inside(*tk, r);
    option_button(*tk, r, 1);
    draw_text(*tk, 10, 10, "x");
    draw_label(*tk, r, "x");
    draw_field(*tk, r, "x");
    save_under(*tk, r, saved, 2);
    clear_screen(*tk);
    draw_arrow(*tk, r, Arrow::up);
    EXPECT_EQ(kit.pointer().hide_count, hidden);
    EXPECT_GE(ticks - before, 2 * 13);
    kit.hide_pointer();
    before = ticks;
    draw_text_shown(*tk, 10, 10, "x");
    EXPECT_EQ(kit.pointer().hide_count, hidden + 1);
    EXPECT_GE(ticks - before, 2);
}

TEST_F(DrawTest, ArrowsPointTheirWay) {
    const Rect r(340, 100, 360, 115);
    frame_box(*tk, r, 1);
    draw_arrow(*tk, r, Arrow::up);
    const Rect up = ink(r.inside(), 15);
    // The tip row is narrower than the base row.
    EXPECT_LT(count_of(Rect(r.x1 + 1, up.y2, r.x2 - 1, up.y2), 15),
              count_of(Rect(r.x1 + 1, up.y1, r.x2 - 1, up.y1), 15));
    erase_inside(*tk, r);
    draw_arrow(*tk, r, Arrow::down);
    const Rect down = ink(r.inside(), 15);
    EXPECT_GT(count_of(Rect(r.x1 + 1, down.y2, r.x2 - 1, down.y2), 15),
              count_of(Rect(r.x1 + 1, down.y1, r.x2 - 1, down.y1), 15));
}

}  // namespace
}  // namespace kadenzo::ui::test
