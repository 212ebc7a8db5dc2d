// Reading PSF2 fonts, and text: widths, alignment, clipping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "gfx_test_util.h"

namespace kadenzo::gfx {
namespace {

using test::changed_box;
using test::colour_720;
using test::snapshot;
using test::TINY_DESCENT;
using test::TINY_H;
using test::TINY_W;

// Writes v little-endian at offset at; the four bytes must lie inside b.
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(FontLoad, ReadsATinyFontWithItsUnicodeTable) {
    // A 128-glyph font carrying a Unicode table; only the load and the glyph data are checked, not
    // the table's mapping.
    const auto bytes = test::psf2_bytes(TINY_W, TINY_H, 128, test::tiny_glyphs(), 1, {0x41, 0x00, 0xFF, 0x42, 0xFF});
    const FontResult r = load_font_bytes(bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.font.width, TINY_W);
    EXPECT_EQ(r.font.height, TINY_H);
    EXPECT_EQ(r.font.glyph_count, 128);
    EXPECT_EQ(r.font.descent, TINY_DESCENT);
    EXPECT_EQ(r.font.ascent(), TINY_H - TINY_DESCENT);
    // pixel takes glyph, x, y; '.' has ink only at its bottom-left pixel, and '#' is filled.
    EXPECT_TRUE(r.font.pixel('.', 0, 7));
    EXPECT_FALSE(r.font.pixel('.', 1, 7));
    EXPECT_TRUE(r.font.pixel('#', 4, 0));
}

TEST(FontLoad, WideGlyphsAndTheBaselineWithoutAnH) {
    // 12 pixels wide: two bytes a row. 64 glyphs stop short of 'H', so the
    // baseline is a quarter of the height from the bottom.
    std::vector<uint8_t> glyphs(64 * 16 * 2, 0);
    // Each row is two bytes, so the byte index is (33 * 16 + 3) * 2 + 1. Bits run from the high
    // bit, and the second byte holds pixels 8 to 15, so 0x10 is pixel 8 + 3 = 11.
    glyphs[(33 * 16 + 3) * 2 + 1] = 0x10;  // glyph 33, row 3, pixel 11
    const FontResult r = load_font_bytes(test::psf2_bytes(12, 16, 64, glyphs));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.font.bytes_per_row, 2);
    EXPECT_TRUE(r.font.pixel(33, 11, 3));
    EXPECT_FALSE(r.font.pixel(33, 10, 3));
    // Without an 'H' the descent is a quarter of the height: 16 / 4 = 4.
    EXPECT_EQ(r.font.descent, 4);
    EXPECT_FALSE(r.font.has_glyph('H'));
}

TEST(FontLoad, DamagedFilesGiveAMessage) {
    const auto good = test::tiny_font_bytes();
    struct Case {
        const char* what;
        std::size_t field;  // header offset to overwrite, or SIZE_MAX for none
        uint32_t value;
        std::size_t keep;  // bytes kept
        const char* message;
        std::size_t offset;
    };
    // Field offsets are those of the PSF2 header. A count of 129 makes the table run past the
    // file, reported at its end; a count of 0xFFFFFFFF is refused at its own field instead.
    const Case cases[] = {
        {"empty", SIZE_MAX, 0, 0, "too short", 0},
        {"short header", SIZE_MAX, 0, 31, "too short", 31},
        {"wrong magic", 0, 0x864ab573, good.size(), "wrong magic", 0},
        {"psf1 magic", 0, 0x00000436, good.size(), "wrong magic", 0},
        {"header past the end", 8, 100000, good.size(), "header size", 8},
        {"header too small", 8, 16, good.size(), "header size", 8},
        {"no glyphs", 16, 0, good.size(), "glyph count", 16},
        {"glyph size mismatch", 20, 9, good.size(), "bytes per glyph", 20},
        {"zero width", 28, 0, good.size(), "out of range", 24},
        {"huge height", 24, 0x40000000, good.size(), "out of range", 24},
        {"too many glyphs", 16, 129, good.size(), "ends inside the glyph table", good.size()},
        {"cut glyph table", SIZE_MAX, 0, good.size() - 1, "ends inside the glyph table", good.size() - 1},
        {"count overflows", 16, 0xFFFFFFFF, good.size(), "glyph count", 16},
    };
    for (const Case& c : cases) {
        // The copy keeps the first keep bytes; the header write, if any, goes into that shortened
        // copy.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.field != SIZE_MAX) put32(bytes, c.field, c.value);
        const FontResult r = load_font_bytes(bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.offset, c.offset) << c.what;
    }
}

TEST(FontLoad, EveryTruncationIsRefused) {
    const auto good = test::tiny_font_bytes();
    // Every prefix shorter than the whole file, including the empty one, must fail.
    for (std::size_t n = 0; n < good.size(); ++n)
        ASSERT_FALSE(load_font_bytes(std::span<const uint8_t>(good.data(), n)).ok()) << n;
}

TEST(FontLoad, FromAFileAndFromAMissingOne) {
    // The process id keeps the directory name distinct between test processes running at once.
    const auto dir = std::filesystem::temp_directory_path() / ("kadenzo_font_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "qav001a.fnt").string();
    const auto bytes = test::tiny_font_bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const FontResult good = load_font_file(path);
    EXPECT_TRUE(good.ok()) << good.error;
    EXPECT_EQ(good.font.glyphs, test::tiny_glyphs());

    const FontResult missing = load_font_file((dir / "kdz001a.fnt").string());
    EXPECT_FALSE(missing.ok());
    // The error for a missing file names the file it tried.
    EXPECT_NE(missing.error.find("kdz001a.fnt"), std::string::npos) << missing.error;
    // A directory path is refused like a missing file.
    const FontResult directory = load_font_file(dir.string());
    EXPECT_FALSE(directory.ok());
    std::filesystem::remove_all(dir);
}

// Text on the 720 x 348 device with the tiny font: '#' fills its whole 5 x 8
// cell, so the changed pixels show exactly where the cells went.
class KitText : public ::testing::Test {
protected:
    // The kit holds a pointer to the fixture's font, so font must stay alive while kit draws; font
    // is declared first and so outlives kit.
    void SetUp() override {
        FontResult r = load_font_bytes(test::tiny_font_bytes());
        ASSERT_TRUE(r.ok()) << r.error;
        font = std::move(r.font);
        kit.set_font(&font);
        kit.set_pen(10);
    }
    Font font;
    Kit kit{colour_720()};
};

TEST_F(KitText, WidthsAndHeights) {
    EXPECT_EQ(kit.char_width('x'), TINY_W);
    EXPECT_EQ(kit.string_width("abc"), 3 * TINY_W);
    EXPECT_EQ(kit.string_width(""), 0);
    // Three 0xFF bytes have no glyph but each still takes one cell width.
    EXPECT_EQ(kit.string_width(std::string(3, '\xFF')), 3 * TINY_W);  // no glyph, still a cell
    EXPECT_EQ(kit.font_height(), TINY_H);
    EXPECT_EQ(kit.font_ascent(), TINY_H - TINY_DESCENT);
    EXPECT_EQ(kit.font_descent(), TINY_DESCENT);
}

TEST_F(KitText, AlignmentPlacesTheCells) {
    struct Case {
        const char* text;
        HAlign h;
        VAlign v;
        Rect cells;  // logical
    };
    // Baseline at y: the cells reach TINY_DESCENT rows below it and
    // TINY_H - TINY_DESCENT - 1 rows above. Middle: the cell's middle row,
    // (TINY_H - 1) / 2 rows from its top, is at y.
    const Case cases[] = {
        {"#", HAlign::left, VAlign::baseline, Rect(100, 48, 104, 55)},
        {"##", HAlign::left, VAlign::baseline, Rect(100, 48, 109, 55)},
        {"##", HAlign::centre, VAlign::baseline, Rect(95, 48, 104, 55)},
        {"###", HAlign::centre, VAlign::baseline, Rect(93, 48, 107, 55)},
        {"#", HAlign::left, VAlign::middle, Rect(100, 46, 104, 53)},
        {"##", HAlign::centre, VAlign::middle, Rect(95, 46, 104, 53)},
    };
    for (const Case& c : cases) {
        // A fresh kit per case makes changed_box see only this string's cells.
        Kit k(colour_720());
        k.set_font(&font);
        const auto blank = snapshot(k);
        k.draw_string(100, 50, c.text, c.h, c.v);
        EXPECT_EQ(changed_box(k, blank), k.to_device(c.cells)) << c.text;
    }
}

TEST_F(KitText, OnlyInkIsDrawnInThePenColour) {
    // A back colour is set, yet only ink pixels change, so the background of a cell is not filled.
    kit.set_back(3);
    kit.draw_string(10, 20, ".H.");
    int changed = 0;
    for (uint8_t v : kit.framebuffer().pixels()) changed += v != 0;
    EXPECT_EQ(changed, 1 + 15 + 1);  // the dots and the 15 pixels of "H"
    // The dot is the bottom-left pixel of the first cell.
    EXPECT_EQ(kit.framebuffer().at(10, 347 - (20 - TINY_DESCENT)), 10);
    // The next cell starts one glyph width further on: 'H' ink at its left.
    EXPECT_EQ(kit.framebuffer().at(15, 347 - (20 - TINY_DESCENT + 2)), 10);
    EXPECT_EQ(kit.framebuffer().at(20, 347 - (20 - TINY_DESCENT)), 10);
}

TEST_F(KitText, MissingGlyphsTakeTheirPlaceAndDrawNothing) {
    const auto blank = snapshot(kit);
    // The missing glyph still advances one cell, so '#' lands at 105 to 109.
    kit.draw_string(100, 50, "\xFF#");
    EXPECT_EQ(changed_box(kit, blank), kit.to_device(Rect(105, 48, 109, 55)));
}

TEST_F(KitText, ClippedTextStaysInside) {
    const auto blank = snapshot(kit);
    kit.set_clip(Rect(102, 0, 111, 51));
    // Forty cells from x 90 are cut to the clip: columns 102 to 111, and rows 52 to 55 fall above
    // the clip top of 51.
    kit.draw_string(90, 50, std::string(40, '#'));
    EXPECT_EQ(changed_box(kit, blank), kit.to_device(Rect(102, 48, 111, 51)));
    // A start far to the left and a character at the device corner, outside the clip, change
    // nothing more.
    kit.draw_string(-100000, 50, std::string(10, '#'));
    kit.draw_char(719, 347, '#');
    EXPECT_EQ(changed_box(kit, blank), kit.to_device(Rect(102, 48, 111, 51)));
}

TEST(KitTextNoFont, DrawsNothingAndMeasuresNothing) {
    Kit kit(colour_720());
    const auto blank = snapshot(kit);
    kit.draw_string(10, 10, "abc");
    // Without a font nothing is drawn and every measure is 0.
    EXPECT_EQ(snapshot(kit), blank);
    EXPECT_EQ(kit.string_width("abc"), 0);
    EXPECT_EQ(kit.font_height(), 0);
}

}  // namespace
}  // namespace kadenzo::gfx
