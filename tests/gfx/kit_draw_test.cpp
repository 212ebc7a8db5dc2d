// Pixel tests of the drawing operations on the 720 x 348 device, where a
// logical pixel is a device pixel (device y = 347 - logical y).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "gfx_test_util.h"

namespace kadenzo::gfx {
namespace {

using test::at;
using test::changed_box;
using test::colour_720;
using test::mono_720;
using test::snapshot;

// Each test gets a fresh 720 x 348 colour kit whose framebuffer starts as all zeros, so any pixel
// that is not drawn must read 0.
class KitDraw : public ::testing::Test {
protected:
    Kit kit{colour_720()};
};

TEST_F(KitDraw, FrameLiesOnTheEdgeWithBothCornersIncluded) {
    kit.set_pen(12);
    const Rect r(10, 20, 14, 25);
    kit.frame_rect(r);
    // The scan takes in two pixels around the rectangle on every side, so it also proves that
    // nothing lands outside the frame; inside() shrinks the rectangle by one on each side.
    for (int y = 18; y <= 27; ++y)
        for (int x = 8; x <= 16; ++x) {
            const bool edge = r.contains(x, y) && !r.inside().contains(x, y);
            EXPECT_EQ(at(kit, x, y), edge ? 12 : 0) << x << "," << y;
        }
}

TEST_F(KitDraw, PaintingTheInsideLeavesTheFrame) {
    const Rect r(100, 200, 120, 210);
    // Pen word -1 keeps its low 4 bits and gives colour 15, which is what the frame pixels below
    // must show.
    kit.set_pen(-1);
    kit.frame_rect(r);
    kit.set_pen(4);
    kit.paint_rect(r.inside());
    EXPECT_EQ(at(kit, 100, 200), 15);
    EXPECT_EQ(at(kit, 120, 210), 15);
    EXPECT_EQ(at(kit, 101, 201), 4);
    EXPECT_EQ(at(kit, 119, 209), 4);
    // The point (110, 210) lies on the top edge, outside r.inside(), so it keeps the frame's
    // colour.
    EXPECT_EQ(at(kit, 110, 210), 15);
    // The box of changed pixels, measured against an all-zero picture, must equal r's device
    // rectangle, so the frame and the fill stay within r.
    EXPECT_EQ(changed_box(kit, std::vector<uint8_t>(720 * 348, 0)), kit.to_device(r));
}

// Colour words: the low 4 bits on a colour device, the low bit on two colours.
TEST(KitColour, WordsPickPaletteIndices) {
    struct Case {
        int word, colour, mono;
    };
    // Worked values: 0x12 has low nibble 2 and low bit 0; ~0x0C ends in binary 0011, giving 3 and
    // 1; 0x7FF0 gives 0 and 0.
    const Case cases[] = {{-1, 15, 1}, {0, 0, 0}, {5, 5, 1}, {0x12, 2, 0}, {~0x0C, 3, 1}, {0x7FF0, 0, 0}};
    Kit colour(colour_720());
    Kit mono(mono_720());
    for (const Case& c : cases) {
        for (Kit* k : {&colour, &mono}) {
            k->set_pen(c.word);
            // The same one-pixel rectangle is painted again for each case, so each case overwrites
            // the one before it and no reset is needed.
            k->paint_rect(Rect(0, 0, 0, 0));
        }
        EXPECT_EQ(at(colour, 0, 0), c.colour) << c.word;
        EXPECT_EQ(at(mono, 0, 0), c.mono) << c.word;
    }
}

// Patterns 0, 1 and 3 in pen 14 on background 2, and that every pattern is
// anchored to the device grid.
TEST_F(KitDraw, PatternFills) {
    kit.set_pen(14);
    kit.set_back(2);
    struct Case {
        int pattern;
        // pen_at receives device coordinates, so each pattern is checked against the device grid
        // and not against the rectangle's corner.
        bool (*pen_at)(int dx, int dy);
    };
    const Case cases[] = {
        {0, [](int, int) { return false; }},
        {1, [](int, int) { return true; }},
        {3, [](int dx, int dy) { return ((dx + dy) & 1) == 0; }},
    };
    for (const Case& c : cases) {
        kit.fill_rect(Rect(40, 40, 60, 50), c.pattern);
        // Device rows 297..307 are logical rows 50 down to 40.
        for (int dy = 347 - 50; dy <= 347 - 40; ++dy)
            for (int dx = 40; dx <= 60; ++dx)
                ASSERT_EQ(kit.framebuffer().at(dx, dy), c.pen_at(dx, dy) ? 14 : 2) << c.pattern << " " << dx << "," << dy;
    }
    // The columns just left and right of the filled rectangle stay 0.
    EXPECT_EQ(at(kit, 39, 45), 0);
    EXPECT_EQ(at(kit, 61, 45), 0);
}

TEST_F(KitDraw, PaintUsesTheCurrentPatternAndFillLeavesItAlone) {
    kit.set_pattern(3);
    // fill_rect takes its pattern as an argument and leaves the kit's current pattern, 3, in
    // place.
    kit.fill_rect(Rect(0, 0, 7, 7), 1);
    EXPECT_EQ(kit.pattern(), 3);
    kit.paint_rect(Rect(0, 0, 7, 7));
    // paint_rect uses the current checkerboard pattern, so neighbouring pixels differ.
    EXPECT_NE(at(kit, 0, 0), at(kit, 1, 0));
    // Pattern numbers are taken modulo the count: 33 becomes 1.
    kit.set_pattern(33);  // numbers wrap
    EXPECT_EQ(kit.pattern(), 1);
}

TEST(KitPatterns, AllThirtyTwoAreDifferent) {
    for (int a = 0; a < PATTERN_COUNT; ++a)
        for (int b = a + 1; b < PATTERN_COUNT; ++b) EXPECT_NE(fill_pattern(a), fill_pattern(b)) << a << " " << b;
}

TEST(KitInvert, TwiceRestoresOnBothDevices) {
    for (DeviceMode mode : {colour_720(), mono_720()}) {
        Kit kit(mode);
        test::draw_busy_picture(kit);
        const auto before = snapshot(kit);
        const Rect r(5, 7, 300, 200);
        kit.invert_rect(r);
        // Inverting XORs each pixel with max_colour: 15 on the colour device, 1 on the two-colour
        // one.
        const int mask = kit.max_colour();
        for (int y = 0; y < 348; ++y)
            for (int x = 0; x < 720; x += 7) {
                const int old = before[static_cast<std::size_t>(347 - y) * 720 + x];
                ASSERT_EQ(at(kit, x, y), r.contains(x, y) ? (old ^ mask) : old);
            }
        // Because XOR is its own inverse, a second inversion must give back the whole snapshot
        // byte for byte.
        kit.invert_rect(r);
        EXPECT_EQ(snapshot(kit), before);
    }
}

// Greying: the halftone combined with the picture turns the pixels of one
// phase of the checkerboard into the background colour and keeps the rest.
TEST(KitGrey, ModesFiveAndSevenDimWithAnyColours) {
    struct Case {
        int mode, pen, back;
    };
    const Case cases[] = {
        {TRANSFER_MASK_CLEAR, -1, 0},  // normal colours: mode 7
        {TRANSFER_MASK_SET, 0, -1},    // reversed colours: mode 5
        {TRANSFER_MASK_SET, 14, 1},    // chosen display colours
        {TRANSFER_MASK_CLEAR, 3, 0},
    };
    for (const Case& c : cases) {
        Kit kit(colour_720());
        test::draw_busy_picture(kit);
        const auto before = snapshot(kit);
        kit.set_pen(c.pen);
        kit.set_back(c.back);
        ASSERT_TRUE(kit.set_transfer_mode(c.mode));
        const Rect r(20, 20, 80, 60);
        kit.fill_rect(r, PATTERN_HALFTONE);
        // The background word is masked like a pen word, so -1 becomes 15.
        const int back = c.back & 15;
        int dimmed = 0;
        for (int dy = 0; dy < 348; ++dy)
            for (int dx = 0; dx < 720; ++dx) {
                const int old = before[static_cast<std::size_t>(dy) * 720 + dx];
                const bool set = ((dx + dy) & 1) == 0;  // the halftone's set bits
                // TRANSFER_MASK_SET turns the halftone's set bits into the background,
                // TRANSFER_MASK_CLEAR turns its clear bits into it, and pixels outside r are never
                // touched.
                const bool takes_back = r.contains(dx, 347 - dy) && (c.mode == TRANSFER_MASK_SET ? set : !set);
                ASSERT_EQ(kit.framebuffer().at(dx, dy), takes_back ? back : old) << c.mode << " " << dx << "," << dy;
                dimmed += takes_back;
            }
        // The rectangle holds 61 x 41 = 2501 pixels, which is odd, so a checkerboard dims 1250 or
        // 1251 of them; hence the tolerance of one.
        EXPECT_NEAR(dimmed, r.width() * r.height() / 2.0, 1.0);
    }
}

TEST_F(KitDraw, UnknownTransferModesAreRefused) {
    ASSERT_TRUE(kit.set_transfer_mode(TRANSFER_MASK_SET));
    // A refused mode must leave the mode that was set before it in place.
    EXPECT_FALSE(kit.set_transfer_mode(3));
    EXPECT_FALSE(kit.set_transfer_mode(-1));
    EXPECT_EQ(kit.transfer_mode(), TRANSFER_MASK_SET);
}

// The dotted drag frame: halftone frame in exclusive-or, drawn twice.
TEST_F(KitDraw, ExclusiveOrFrameTakesItselfAway) {
    test::draw_busy_picture(kit);
    const auto before = snapshot(kit);
    kit.set_transfer_mode(TRANSFER_XOR);
    kit.set_pattern(PATTERN_HALFTONE);
    // In the one-column and one-row frames the opposite edges fall on the same pixels; the first
    // call must still change the picture, and the second must undo it exactly.
    const Rect frames[] = {Rect(10, 10, 10, 30), Rect(20, 40, 60, 40), Rect(50, 10, 90, 30)};  // thin ones too
    for (const Rect& r : frames) {
        kit.frame_rect(r);
        EXPECT_NE(snapshot(kit), before);
        kit.frame_rect(r);
        EXPECT_EQ(snapshot(kit), before);
    }
}

TEST_F(KitDraw, EraseTakesTheBackgroundWhateverTheModeAndPattern) {
    kit.set_back(9);
    kit.set_pattern(3);
    kit.set_transfer_mode(TRANSFER_XOR);
    // Erasing ignores the pattern and the XOR mode: every pixel in the rectangle, and only those,
    // take background 9.
    kit.erase_rect(Rect(0, 0, 9, 9));
    EXPECT_EQ(changed_box(kit, std::vector<uint8_t>(720 * 348, 0)), kit.to_device(Rect(0, 0, 9, 9)));
    EXPECT_EQ(at(kit, 0, 0), 9);
    EXPECT_EQ(at(kit, 9, 9), 9);
}

// Nothing lands outside the clip rectangle, whichever operation draws.
TEST_F(KitDraw, ClipHoldsForEveryOperation) {
    const Font font = load_font_bytes(test::tiny_font_bytes()).font;
    // The kit is given the font's address, so the local font must outlive every draw_string call
    // below.
    kit.set_font(&font);
    const Rect clip(100, 100, 200, 150);
    kit.set_clip(clip);
    const auto blank = snapshot(kit);
    kit.set_pen(7);
    kit.set_back(3);
    // Painting the whole screen reaches every clip pixel, so the changed box below equals the clip
    // exactly only if no later call draws beyond it.
    kit.paint_rect(full_screen());
    kit.line(0, 0, 719, 347);
    kit.frame_round_rect(Rect(50, 50, 300, 300), 20, 20);
    kit.draw_string(90, 120, "##########################");
    kit.scroll_rect(Rect(0, 0, 719, 347), 5, 5);
    kit.invert_rect(Rect(150, 0, 719, 347));
    kit.erase_rect(Rect(0, 140, 719, 347));
    EXPECT_EQ(changed_box(kit, blank), kit.to_device(clip));
    kit.reset_clip();
    // Once the clip is reset, a point outside the old clip can be erased again and takes
    // background 3.
    kit.erase_rect(Rect(0, 0, 0, 0));
    EXPECT_EQ(at(kit, 0, 0), 3);
}

TEST_F(KitDraw, LinesRunEitherWayAndIncludeBothEnds) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{10, 10, 30, 10}, {30, 10, 10, 10}, {10, 10, 10, 40}, {10, 40, 10, 10},
                          {10, 10, 40, 25}, {40, 25, 10, 10}, {10, 40, 20, 10}, {20, 20, 20, 20}};
    for (const Case& c : cases) {
        // Each case uses a fresh kit, so the pixel count below sees only this line.
        Kit k(colour_720());
        k.set_pen(1);
        k.line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(at(k, c.x1, c.y1), 1);
        EXPECT_EQ(at(k, c.x2, c.y2), 1);
        int count = 0;
        // With pen 1, summing the pixels counts the pixels that were set.
        for (int v : k.framebuffer().pixels()) count += v;
        // One pixel for each step along the longer axis, both ends included: (10,10)-(40,25) gives
        // max(30, 15) + 1 = 31, and a single point gives 1.
        EXPECT_EQ(count, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
        // Rect normalises reversed ends, so lines drawn in either direction must fill the same
        // bounding box.
        EXPECT_EQ(changed_box(k, std::vector<uint8_t>(720 * 348, 0)),
                  k.to_device(Rect(c.x1, c.y1, c.x2, c.y2)));
    }
}

TEST_F(KitDraw, RoundedShapesCutTheirCornersSymmetrically) {
    const Rect r(100, 100, 140, 120);
    kit.set_pen(15);
    kit.paint_round_rect(r, 6, 6);
    const auto painted = snapshot(kit);
    EXPECT_EQ(at(kit, 100, 100), 0);
    EXPECT_EQ(at(kit, 140, 120), 0);
    EXPECT_EQ(at(kit, 120, 100), 15);  // middle of the bottom edge
    EXPECT_EQ(at(kit, 100, 110), 15);  // middle of the left edge
    EXPECT_EQ(at(kit, 120, 110), 15);
    for (int y = 100; y <= 120; ++y)
        for (int x = 100; x <= 140; ++x) {
            // The rectangle spans x 100..140 and y 100..120, so the mirror images of a point are
            // x' = 240 - x and y' = 220 - y.
            ASSERT_EQ(at(kit, x, y), at(kit, 240 - x, y));
            ASSERT_EQ(at(kit, x, y), at(kit, x, 220 - y));
        }
    // The frame is the painted shape's border: inside it stays clear, and
    // painting the inside area of the frame adds nothing outside the shape.
    Kit framed(colour_720());
    framed.set_pen(15);
    framed.frame_round_rect(r, 6, 6);
    EXPECT_EQ(at(framed, 120, 100), 15);
    // Just above the middle of the bottom edge the frame is already clear, so it is one pixel
    // thick there.
    EXPECT_EQ(at(framed, 120, 101), 0);
    EXPECT_EQ(at(framed, 100, 100), 0);
    for (std::size_t i = 0; i < painted.size(); ++i) {
        // Checked pixel by pixel in device order: every inked pixel of the frame must be 15 in the
        // painted snapshot.
        if (framed.framebuffer().pixels()[i]) {
            ASSERT_EQ(painted[i], 15) << i;
        }
    }
    // Radius 0 is a plain frame.
    Kit square(colour_720());
    Kit plain(colour_720());
    square.frame_round_rect(r, 0, 0);
    plain.frame_rect(r);
    EXPECT_EQ(snapshot(square), snapshot(plain));
}

TEST_F(KitDraw, EveryDrawingCallBumpsTheGeneration) {
    const Font font = load_font_bytes(test::tiny_font_bytes()).font;
    kit.set_font(&font);
    std::vector<uint8_t> saved(kit.save_size(Rect(0, 0, 3, 3)));
    // restore_rect needs a buffer filled by save_rect, so one is saved before the calls run.
    ASSERT_TRUE(kit.save_rect(Rect(0, 0, 3, 3), saved));
    const std::function<void()> calls[] = {
        [&] { kit.frame_rect(Rect(0, 0, 5, 5)); },        [&] { kit.paint_rect(Rect(0, 0, 5, 5)); },
        [&] { kit.fill_rect(Rect(0, 0, 5, 5), 4); },      [&] { kit.erase_rect(Rect(0, 0, 5, 5)); },
        [&] { kit.invert_rect(Rect(0, 0, 5, 5)); },       [&] { kit.line(0, 0, 5, 5); },
        [&] { kit.frame_round_rect(Rect(0, 0, 9, 9), 2, 2); },
        [&] { kit.paint_round_rect(Rect(0, 0, 9, 9), 2, 2); },
        [&] { kit.scroll_rect(Rect(0, 0, 9, 9), 1, 1); }, [&] { kit.restore_rect(Rect(0, 0, 3, 3), saved); },
        [&] { kit.draw_string(0, 20, "H"); },            [&] { kit.draw_char(0, 20, 'H'); },
    };
    for (const auto& call : calls) {
        // Each call is compared with the count just before it, so every single call must raise the
        // generation, not just the sequence as a whole.
        const uint64_t before = kit.framebuffer().generation();
        call();
        EXPECT_GT(kit.framebuffer().generation(), before);
    }
}

}  // namespace
}  // namespace kadenzo::gfx
