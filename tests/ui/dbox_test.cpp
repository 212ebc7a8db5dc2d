// The dialog record and the page's clickable areas: hit tests report the
// lowest index, labels keep 15 characters, closing puts the screen back and
// asks the current page to redraw what it must.
#include "toolkit/dbox.h"

#include <gtest/gtest.h>

#include <optional>

#include "toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::ui::test {
namespace {

using gfx::Rect;

// One recorded call to a page's redraw hook; rect is empty when the hook was given a null pointer.
struct RedrawCall {
    int page;
    std::optional<Rect> rect;
    int flags;
};

class DboxTest : public ToolkitTest {
protected:
    // Every page's redraw hook is replaced by a recorder, so each test can check which page was
    // asked to redraw, with which rectangle and which flags.
    DboxTest() {
        for (int page = 0; page < kPageCount; ++page)
            tk->page_redraw[page] = [this, page](const Rect* r, int flags) {
                calls.push_back({page, r ? std::optional<Rect>(*r) : std::nullopt, flags});
            };
    }
    std::vector<RedrawCall> calls;
};

TEST_F(DboxTest, HitReportsTheLowestIndexUnderThePointer) {
    dbox_open(*tk, 3, 50, 50, 400, 300);
    dbox_button(*tk, 0, 100, 100, 200, 150, "A");
    dbox_button(*tk, 1, 150, 120, 250, 170, "B");  // overlaps button 0
    dbox_button(*tk, 2, 100, 100, 200, 150, "C");  // the same as button 0
    // (160,130) lies in buttons 0, 1 and 2, and 0 is reported. The corner (100,100) counts as
    // inside. (220,160) lies only in button 1. (60,60) is inside the box but in no button, so it
    // gives -1. Each result is also kept in tk->dbox.hit.
    for (auto [x, y, hit] : {std::tuple{160, 130, 0}, {100, 100, 0}, {220, 160, 1}, {60, 60, -1}}) {
        point_at(x, y);
        EXPECT_EQ(dbox_hit(*tk), hit) << x << "," << y;
        EXPECT_EQ(tk->dbox.hit, hit);
    }
}

TEST_F(DboxTest, LabelsKeepFifteenCharactersAndNumbersLeaveThemAlone) {
    dbox_open(*tk, 2, 50, 50, 400, 300);
    EXPECT_EQ(tk->dbox.labels[1][0], '\0');
    // An 18-character label comes back cut to its first 15.
    dbox_button(*tk, 0, 100, 100, 200, 120, "0123456789abcdefgh");
    EXPECT_STREQ(tk->dbox.labels[0].data(), "0123456789abcde");
    dbox_number(*tk, -42, 0);
    EXPECT_STREQ(tk->dbox.labels[0].data(), "0123456789abcde");
    // Drawing "-42" over button 0 changes no pixel, so dbox_number has already drawn the number
    // there, without touching the stored label.
    const auto shown = pixels();
    draw_label(*tk, tk->dbox.br[0], "-42");
    EXPECT_EQ(pixels(), shown);
}

TEST_F(DboxTest, DrawFramesTheBoxTheTitleBandAndTheButtons) {
    dbox_open(*tk, 1, 100, 100, 400, 250);
    dbox_button(*tk, 0, 200, 120, 300, 140, "OK");
    dbox_draw(*tk, 1, 3, "Title");
    EXPECT_FALSE(tk->dbox.saved.empty());
    // The box's left edge is three pixels of foreground at x 100 to 102, and x 103 is already
    // inside.
    EXPECT_EQ(at(102, 200), 15);                       // third frame
    EXPECT_EQ(at(103, 200), 0);
    EXPECT_EQ(at(110, 250 - 16), 15);                  // the band's inside
    EXPECT_GT(count_of(Rect(101, 234, 399, 249), 0), 0);  // the title in the background colour
    EXPECT_EQ(at(200, 130), 15);                       // the button's frame
    EXPECT_EQ(at(201, 121), 0);
}

TEST_F(DboxTest, CloseRestoresTheScreenAndRedrawsTheCurrentPageByFlags) {
    ctx->settings.current_page = 3;
    draw_text(*tk, 150, 150, "page text");
    const auto before = pixels();
    dbox_open(*tk, 1, 100, 100, 400, 250);
    dbox_button(*tk, 0, 150, 120, 250, 140, "OK");
    dbox_draw(*tk, 1, 3, "Title");
    // The flags pass through unchanged, and the restored copy leaves the rectangle to the page.
    dbox_close(*tk, 0x20);
    EXPECT_EQ(pixels(), before);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].page, 3);
    EXPECT_FALSE(calls[0].rect.has_value());  // the flags alone say what to refresh
    EXPECT_EQ(calls[0].flags, 0x20);
    EXPECT_EQ(tk->dbox.count, 0);
    EXPECT_TRUE(tk->dbox.saved.empty());
}

TEST_F(DboxTest, CloseWithMinusOneRedrawsTheFullScreenEvenWhenSaved) {
    ctx->settings.current_page = 1;
    dbox_open(*tk, 1, 100, 100, 400, 250);
    dbox_draw(*tk, 1, 3, nullptr);
    ASSERT_FALSE(tk->dbox.saved.empty());
    // With -1 the page gets the full screen even though a copy was taken.
    dbox_close(*tk, -1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].page, 1);
    EXPECT_EQ(calls[0].rect, gfx::full_screen());
    EXPECT_EQ(calls[0].flags, -1);
}

TEST_F(DboxTest, CloseWithoutACopyGivesThePageTheBox) {
    // The whole screen is too large to copy, and mode 0 takes no copy.
    for (int mode : {1, 0}) {
        calls.clear();
        const Rect box = mode == 1 ? gfx::full_screen() : Rect(100, 100, 200, 200);
        dbox_open(*tk, 0, box.x1, box.y1, box.x2, box.y2);
        dbox_draw(*tk, mode, 3, nullptr);
        EXPECT_TRUE(tk->dbox.saved.empty());
        dbox_close(*tk, 5);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rect, box);
        EXPECT_EQ(calls[0].flags, 5);
    }
}

TEST_F(DboxTest, ClickableAreasHitTheLowestAndReopeningFreesTheOld) {
    sbox_open(*tk, 4);
    EXPECT_EQ(tk->sbox.count, 4);
    EXPECT_EQ(tk->sbox.br[3], Rect());
    sbox_rect(*tk, 1, 10, 10, 50, 50);
    sbox_rect(*tk, 2, 30, 30, 90, 90);
    point_at(40, 40);
    EXPECT_EQ(sbox_hit(*tk), 1);
    point_at(80, 80);
    EXPECT_EQ(sbox_hit(*tk), 2);
    point_at(300, 300);
    EXPECT_EQ(sbox_hit(*tk), -1);
    // Reopening with 2 clears the areas again: br[1], set above, is empty.
    sbox_open(*tk, 2);
    EXPECT_EQ(tk->sbox.count, 2);
    EXPECT_EQ(tk->sbox.br[1], Rect());
    sbox_free(*tk);
    EXPECT_EQ(tk->sbox.count, 0);
    EXPECT_TRUE(tk->sbox.br.empty());
}

}  // namespace
}  // namespace kadenzo::ui::test
