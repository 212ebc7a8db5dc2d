// Reading PSF2 fonts. Every header field is checked against the file's size
// before anything is taken from it, so a damaged file gives a message, never
// a read past its end or an outsized allocation.
#include "gfx/font.h"

#include <fstream>

namespace kadenzo::gfx {

namespace {
// Fonts larger than this in either direction are not console fonts.
constexpr int MAX_GLYPH_SIDE = 256;
// Larger than any console font with its unicode table.
constexpr std::size_t MAX_FONT_FILE = 4u << 20;

uint32_t read_le32(std::span<const uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

FontResult failure(std::string message, std::size_t offset) {
    FontResult r;
    r.error = std::move(message);
    r.offset = offset;
    return r;
}

// The row below the lowest ink of "H", counted from the bottom of the cell.
int find_descent(const Font& f) {
    if (f.has_glyph('H')) {
        for (int row = f.height - 1; row >= 0; --row) {
            for (int x = 0; x < f.width; ++x)
                if (f.pixel('H', x, row)) return f.height - 1 - row;
        }
    }
    return (f.height + 2) / 4;
}
}  // namespace

FontResult make_font(int width, int height, int glyph_count, std::vector<uint8_t> glyphs) {
    if (width < 1 || width > MAX_GLYPH_SIDE || height < 1 || height > MAX_GLYPH_SIDE)
        return failure("glyph size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is out of range",
                       0);
    if (glyph_count < 1) return failure("font has no glyphs", 0);
    const int bytes_per_row = (width + 7) / 8;
    const std::size_t needed = static_cast<std::size_t>(glyph_count) * height * bytes_per_row;
    if (glyphs.size() < needed) return failure("glyph table is too short", glyphs.size());
    glyphs.resize(needed);

    FontResult r;
    r.font.width = width;
    r.font.height = height;
    r.font.glyph_count = glyph_count;
    r.font.bytes_per_row = bytes_per_row;
    r.font.glyphs = std::move(glyphs);
    r.font.descent = find_descent(r.font);
    return r;
}

FontResult load_font_bytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < PSF2_HEADER_SIZE)
        return failure("file is too short for a PSF2 header", bytes.size());
    if (read_le32(bytes, 0) != PSF2_MAGIC) return failure("not a PSF2 font (wrong magic)", 0);
    const uint32_t header_size = read_le32(bytes, 8);
    const uint32_t count = read_le32(bytes, 16);
    const uint32_t glyph_bytes = read_le32(bytes, 20);
    const uint32_t height = read_le32(bytes, 24);
    const uint32_t width = read_le32(bytes, 28);
    if (header_size < PSF2_HEADER_SIZE || header_size > bytes.size())
        return failure("header size " + std::to_string(header_size) + " does not fit the file", 8);
    if (width < 1 || width > MAX_GLYPH_SIDE || height < 1 || height > MAX_GLYPH_SIDE)
        return failure("glyph size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is out of range",
                       24);
    if (glyph_bytes != height * ((width + 7) / 8))
        return failure("bytes per glyph (" + std::to_string(glyph_bytes) +
                           ") do not match the glyph size",
                       20);
    if (count < 1 || count > 0x10000) return failure("glyph count " + std::to_string(count) + " is out of range", 16);
    const std::size_t table = static_cast<std::size_t>(count) * glyph_bytes;
    if (table > bytes.size() - header_size)
        return failure("file ends inside the glyph table", bytes.size());
    const auto first = bytes.begin() + header_size;
    return make_font(static_cast<int>(width), static_cast<int>(height), static_cast<int>(count),
                     std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(table)));
}

FontResult load_font_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path + ": can't open the file", 0);
    // Read at most one byte past the limit, so a device or a huge file cannot
    // make us read forever.
    std::vector<uint8_t> bytes(MAX_FONT_FILE + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return failure(path + ": can't read the file", 0);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > MAX_FONT_FILE) return failure(path + ": file is too large for a font", MAX_FONT_FILE);
    FontResult r = load_font_bytes(bytes);
    if (!r.ok()) r.error = path + ": " + r.error;
    return r;
}

}  // namespace kadenzo::gfx
