// Text in the current font: glyphs are drawn at device resolution (each
// device size has fonts of its own), their set pixels in the pen colour
// through the transfer mode, their clear pixels leaving the picture alone.
#include "gfx/kit.h"

#include <algorithm>
#include <climits>

namespace kadenzo::gfx {

namespace {
void draw_glyph(Framebuffer& fb, const Paint& p, const Font& f, int code, int x, int y) {
    if (!f.has_glyph(code)) return;
    const DeviceRect box = intersect(DeviceRect{x, y, x + f.width - 1, y + f.height - 1}, p.clip);
    for (int yy = box.y1; yy <= box.y2; ++yy) {
        const uint8_t* bits = f.glyph_row(code, yy - y);
        uint8_t* row = fb.row(yy);
        for (int xx = box.x1; xx <= box.x2; ++xx) {
            const int gx = xx - x;
            if ((bits[gx >> 3] >> (7 - (gx & 7))) & 1) row[xx] = ink(p, row[xx]);
        }
    }
}

int scale_length(int device_length, int logical_size, int device_size) {
    return static_cast<int>((static_cast<long long>(device_length) * logical_size + device_size / 2) /
                            device_size);
}
}  // namespace

void Kit::draw_string(int x, int y, std::string_view s, HAlign h, VAlign v) {
    draw_string_device(to_device_x(x), to_device_y(y), s, h, v);
}

void Kit::draw_char(int x, int y, char c, HAlign h, VAlign v) {
    draw_string(x, y, std::string_view(&c, 1), h, v);
}

void Kit::draw_string_device(int x, int y, std::string_view s, HAlign h, VAlign v) {
    fb_.touch();
    if (font_ == nullptr || s.empty()) return;
    const Font& f = *font_;
    const int left = h == HAlign::centre ? x - string_width_device(s) / 2 : x;
    // y is the baseline row, or the middle row of the character cell.
    const int top = v == VAlign::baseline ? y - (f.height - 1 - f.descent) : y - (f.height - 1) / 2;
    const Paint p = pen_paint();
    // Skip the characters wholly left or right of the clip rectangle.
    const long long first = left >= clip_.x1 ? 0 : (static_cast<long long>(clip_.x1) - left) / f.width;
    for (std::size_t i = static_cast<std::size_t>(first); i < s.size(); ++i) {
        const long long gx = left + static_cast<long long>(i) * f.width;
        if (gx > clip_.x2) break;
        draw_glyph(fb_, p, f, static_cast<unsigned char>(s[i]), static_cast<int>(gx), top);
    }
}

int Kit::string_width_device(std::string_view s) const {
    if (font_ == nullptr) return 0;
    return static_cast<int>(std::min<long long>(static_cast<long long>(font_->width) * s.size(), INT_MAX));
}

int Kit::string_width(std::string_view s) const {
    return scale_length(string_width_device(s), LOGICAL_WIDTH, fb_.width());
}

int Kit::char_width(char c) const { return string_width(std::string_view(&c, 1)); }

int Kit::font_height() const {
    return font_ == nullptr ? 0 : scale_length(font_->height, LOGICAL_HEIGHT, fb_.height());
}

int Kit::font_ascent() const {
    return font_ == nullptr ? 0 : scale_length(font_->ascent(), LOGICAL_HEIGHT, fb_.height());
}

int Kit::font_descent() const {
    return font_ == nullptr ? 0 : scale_length(font_->descent, LOGICAL_HEIGHT, fb_.height());
}

}  // namespace kadenzo::gfx
