// Builds one of Kadenzo's bitmap font files from a Linux console font.
// Reads a PSF1 or PSF2 font (optionally gzip-compressed) with its unicode
// table and writes a 256-glyph PSF2 font indexed by character code: ASCII and
// Latin-1 from the source, code 16 the marker triangle (always drawn here) and
// code 22 the check mark (drawn here when the source font has none).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Glyphs {
    int width = 0;
    int height = 0;
    int row_bytes = 0;
    std::vector<std::vector<uint8_t>> bitmaps;   // source glyphs
    std::map<uint32_t, int> by_unicode;           // unicode -> source glyph
};

bool read_all(const char* path, std::vector<uint8_t>& out) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return n == 0;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Decodes one UTF-8 sequence; advances i. Returns 0xFFFFFFFF on a bad byte.
uint32_t utf8_next(const std::vector<uint8_t>& d, size_t& i) {
    uint8_t c = d[i++];
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && i < d.size()) cp = cp << 6 | (d[i++] & 0x3F);
    return cp;
}

bool parse_psf1(const std::vector<uint8_t>& d, Glyphs& g) {
    int mode = d[2];
    int count = (mode & 1) ? 512 : 256;
    g.height = d[3];
    g.width = 8;
    g.row_bytes = 1;
    size_t glyph_bytes = g.height;
    size_t pos = 4;
    if (d.size() < pos + count * glyph_bytes) return false;
    for (int i = 0; i < count; ++i, pos += glyph_bytes)
        g.bitmaps.emplace_back(d.begin() + pos, d.begin() + pos + glyph_bytes);
    if (!(mode & 2)) return true;
    for (int i = 0; i < count && pos + 1 < d.size(); ++i) {
        bool in_sequence = false;
        while (pos + 1 < d.size()) {
            uint16_t u = d[pos] | d[pos + 1] << 8;
            pos += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) in_sequence = true;
            else if (!in_sequence) g.by_unicode.emplace(u, i);
        }
    }
    return true;
}

bool parse_psf2(const std::vector<uint8_t>& d, Glyphs& g) {
    if (d.size() < 32) return false;
    uint32_t header = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
    uint32_t glyph_bytes = le32(&d[20]);
    g.height = int(le32(&d[24]));
    g.width = int(le32(&d[28]));
    g.row_bytes = (g.width + 7) / 8;
    if (glyph_bytes != uint32_t(g.row_bytes * g.height)) return false;
    size_t pos = header;
    if (d.size() < pos + size_t(count) * glyph_bytes) return false;
    for (uint32_t i = 0; i < count; ++i, pos += glyph_bytes)
        g.bitmaps.emplace_back(d.begin() + pos, d.begin() + pos + glyph_bytes);
    if (!(flags & 1)) return true;
    for (uint32_t i = 0; i < count && pos < d.size(); ++i) {
        bool in_sequence = false;
        while (pos < d.size()) {
            if (d[pos] == 0xFF) { ++pos; break; }
            if (d[pos] == 0xFE) { ++pos; in_sequence = true; continue; }
            uint32_t cp = utf8_next(d, pos);
            if (!in_sequence && cp != 0xFFFFFFFF) g.by_unicode.emplace(cp, int(i));
        }
    }
    return true;
}

void set_pixel(std::vector<uint8_t>& glyph, int row_bytes, int x, int y) {
    glyph[size_t(y) * row_bytes + x / 8] |= uint8_t(0x80 >> (x % 8));
}

// A right-pointing triangle filling the middle of the cell.
std::vector<uint8_t> draw_marker(const Glyphs& g) {
    std::vector<uint8_t> glyph(size_t(g.row_bytes) * g.height, 0);
    int top = g.height / 5, bottom = g.height - g.height / 4;  // rows of the triangle
    int half = (bottom - top) / 2;
    int left = g.width / 8;
    for (int y = top; y <= bottom; ++y) {
        int reach = half - std::abs(y - (top + half));  // 0 at the tips, half at the middle
        int right = left + reach * (g.width - 1 - left) / std::max(half, 1);
        for (int x = left; x <= right && x < g.width; ++x) set_pixel(glyph, g.row_bytes, x, y);
    }
    return glyph;
}

// A check mark: a short stroke down to the bottom left, a long one up to the right.
std::vector<uint8_t> draw_check(const Glyphs& g) {
    std::vector<uint8_t> glyph(size_t(g.row_bytes) * g.height, 0);
    int bottom = g.height - g.height / 4;
    int w = g.width;
    int vx = w / 3;                           // x of the vertex
    auto stroke = [&](int x0, int y0, int x1, int y1) {
        int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            int x = x0 + (x1 - x0) * s / std::max(steps, 1);
            int y = y0 + (y1 - y0) * s / std::max(steps, 1);
            for (int t = 0; t < 2; ++t)       // two pixels thick
                if (x + t < w && y >= 0 && y < g.height) set_pixel(glyph, g.row_bytes, x + t, y);
        }
    };
    stroke(0, bottom - vx, vx, bottom);
    stroke(vx, bottom, w - 2, bottom - (w - 2 - vx) * 2);
    return glyph;
}

std::vector<uint8_t> glyph_for(const Glyphs& g, uint32_t unicode) {
    auto it = g.by_unicode.find(unicode);
    if (it != g.by_unicode.end()) return g.bitmaps[it->second];
    return std::vector<uint8_t>(size_t(g.row_bytes) * g.height, 0);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkfont SOURCE.psf[.gz] OUT.fnt\n");
        return 2;
    }
    std::vector<uint8_t> data;
    Glyphs g;
    bool ok = read_all(argv[1], data) && data.size() >= 4;
    if (ok && data[0] == 0x36 && data[1] == 0x04) ok = parse_psf1(data, g);
    else if (ok && le32(data.data()) == 0x864AB572) ok = parse_psf2(data, g);
    else ok = false;
    if (!ok || g.by_unicode.empty()) {
        std::fprintf(stderr, "mkfont: %s is not a console font with a unicode table\n", argv[1]);
        return 1;
    }

    std::vector<uint8_t> out;
    put32(out, 0x864AB572);
    put32(out, 0);                                   // version
    put32(out, 32);                                  // header size
    put32(out, 0);                                   // flags: no unicode table
    put32(out, 256);                                 // glyph count
    put32(out, uint32_t(g.row_bytes * g.height));    // bytes per glyph
    put32(out, uint32_t(g.height));
    put32(out, uint32_t(g.width));
    for (uint32_t code = 0; code < 256; ++code) {
        std::vector<uint8_t> glyph;
        if (code == 16) glyph = draw_marker(g);
        else if (code == 22) glyph = g.by_unicode.count(0x2713) ? glyph_for(g, 0x2713) : draw_check(g);
        else if (code >= 32 && code != 127) glyph = glyph_for(g, code);  // ASCII and Latin-1
        else glyph.assign(size_t(g.row_bytes) * g.height, 0);
        out.insert(out.end(), glyph.begin(), glyph.end());
    }
    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool written = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "mkfont: can't write %s\n", argv[2]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
