// Bitmap fonts in the PSF2 format of the Linux console: a 32-byte header
// (magic 0x864ab572, version, header size, flags, glyph count, bytes per
// glyph, height, width, all little-endian), then the glyphs, each row padded
// to whole bytes with the most significant bit leftmost. A unicode table after
// the glyphs is ignored: the glyph index is the character code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kadenzo::gfx {

constexpr uint32_t PSF2_MAGIC = 0x864ab572;
constexpr std::size_t PSF2_HEADER_SIZE = 32;

// A fixed-width font. The baseline lies `descent` rows above the bottom of the
// character cell: the row under the lowest ink of "H" when the font has that
// glyph, else a quarter of the height (rounded).
struct Font {
    int width = 0;           // pixels, also the advance of every character
    int height = 0;          // pixels
    int glyph_count = 0;
    int bytes_per_row = 0;
    int descent = 0;         // rows of the cell below the baseline
    std::vector<uint8_t> glyphs;  // glyph_count x height x bytes_per_row

    int ascent() const { return height - descent; }
    bool has_glyph(int code) const { return code >= 0 && code < glyph_count; }
    // Row `row` (0 = top) of glyph `code`; the glyph must exist.
    const uint8_t* glyph_row(int code, int row) const {
        return &glyphs[(static_cast<std::size_t>(code) * height + row) * bytes_per_row];
    }
    bool pixel(int code, int x, int row) const {
        return (glyph_row(code, row)[x >> 3] >> (7 - (x & 7))) & 1;
    }
};

// The outcome of reading a font: `error` is empty on success; otherwise it
// says what was wrong and `offset` is the byte where reading failed.
struct FontResult {
    Font font;
    std::string error;
    std::size_t offset = 0;

    bool ok() const { return error.empty(); }
};

FontResult load_font_bytes(std::span<const uint8_t> bytes);
FontResult load_font_file(const std::string& path);

// Builds a font from glyph bitmaps in memory (used by tools and tests); the
// glyph data must hold glyph_count x height x ceil(width / 8) bytes.
FontResult make_font(int width, int height, int glyph_count, std::vector<uint8_t> glyphs);

}  // namespace kadenzo::gfx
