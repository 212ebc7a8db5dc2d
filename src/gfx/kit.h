// The graphics kit: owns the device framebuffer and the pointer, keeps the
// drawing state (pen and background colours, fill pattern, transfer mode,
// clip rectangle, current font) and draws in the logical 720 x 348 screen,
// y upward, mapped onto the device. Device-pixel variants serve the pages
// that draw at device precision. Every drawing call bumps the framebuffer's
// generation, so the presenter knows the picture changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/font.h"
#include "gfx/framebuffer.h"
#include "gfx/patterns.h"
#include "gfx/pointer.h"
#include "gfx/raster.h"
#include "gfx/rect.h"

namespace kadenzo::gfx {

enum class HAlign { left, centre };
enum class VAlign { baseline, middle };

class Kit {
public:
    explicit Kit(DeviceMode mode);

    Framebuffer& framebuffer() { return fb_; }
    const Framebuffer& framebuffer() const { return fb_; }
    const DeviceMode& mode() const { return fb_.mode(); }
    // Highest colour number: 15, or 1 on a two-colour device.
    int max_colour() const { return fb_.max_colour(); }

    // --- Mapping between the logical screen and the device ---
    // A logical point maps to the device pixel at the top-left of its area
    // horizontally and at its bottom row vertically; a device pixel maps back
    // to the logical point whose area holds it. On a 720 x 348 device the
    // mapping is exact: device y = 347 - logical y.
    int to_device_x(int x) const;
    int to_device_y(int y) const;
    int to_logical_x(int dx) const;
    int to_logical_y(int dy) const;
    // The device pixels a logical rectangle covers; neighbouring rectangles
    // cover neighbouring pixels, and a non-empty one covers at least one.
    DeviceRect to_device(const Rect& r) const;
    Rect to_logical(const DeviceRect& r) const;
    DeviceRect device_screen() const { return DeviceRect{0, 0, fb_.max_x(), fb_.max_y()}; }

    // --- State ---
    // Colour words: the low 4 bits pick the colour (the low bit on a
    // two-colour device), so -1 is colour 15 (white).
    void set_pen(int colour_word) { pen_word_ = colour_word; }
    void set_back(int colour_word) { back_word_ = colour_word; }
    int pen() const { return pen_word_; }
    int back() const { return back_word_; }
    uint8_t colour_index(int colour_word) const { return static_cast<uint8_t>(colour_word & fb_.max_colour()); }
    // Fill pattern 0..31 (numbers wrap modulo 32).
    void set_pattern(int n) { pattern_ = n & (PATTERN_COUNT - 1); }
    int pattern() const { return pattern_; }
    // False, keeping the mode in force, for a mode the kit does not have.
    bool set_transfer_mode(int mode);
    int transfer_mode() const { return mode_; }
    // Drawing stays inside the clip rectangle (and the device).
    void set_clip(const Rect& r);
    void set_clip_device(const DeviceRect& r);
    void reset_clip() { set_clip_device(device_screen()); }
    const DeviceRect& clip_device() const { return clip_; }
    // The font text is drawn in; the kit does not own it, so it must outlive
    // its use. Without a font, text draws nothing and measures 0.
    void set_font(const Font* font) { font_ = font; }
    const Font* font() const { return font_; }

    // --- Rectangles (logical) ---
    void frame_rect(const Rect& r);              // one-pixel frame, current pattern, pen
    void paint_rect(const Rect& r);              // current pattern, pen on background
    void fill_rect(const Rect& r, int pattern);  // given pattern, pen on background
    void erase_rect(const Rect& r);              // background colour
    void invert_rect(const Rect& r);             // colour indices complemented
    // Rounded corners of radius rx across and ry up (logical pixels).
    void frame_round_rect(const Rect& r, int rx, int ry);
    void paint_round_rect(const Rect& r, int rx, int ry);
    void line(int x1, int y1, int x2, int y2);
    // Moves what is in the rectangle dx right and dy up; the strip left
    // uncovered takes the background colour.
    void scroll_rect(const Rect& r, int dx, int dy);

    // --- The same in device pixels ---
    void frame_device(const DeviceRect& r);
    void paint_device(const DeviceRect& r);
    void fill_device(const DeviceRect& r, int pattern);
    void erase_device(const DeviceRect& r);
    void invert_device(const DeviceRect& r);
    void frame_round_device(const DeviceRect& r, int rx, int ry);
    void paint_round_device(const DeviceRect& r, int rx, int ry);
    void line_device(int x1, int y1, int x2, int y2);
    // dy counts downward here, as device rows do.
    void scroll_device(const DeviceRect& r, int dx, int dy);

    // --- Saving a rectangle of the screen and putting it back ---
    // Only the part on the device is kept. The copy holds a 12-byte header
    // (width and height as 16-bit words, then where that part lies within the
    // rectangle, columns from its left and rows from its top, as 32-bit words;
    // all little-endian) and the
    // pixels packed 4 bits each (1 bit on a two-colour device), the leftmost in
    // the high bits, rows padded to whole bytes.
    std::size_t save_size(const Rect& r) const { return save_size_device(to_device(r)); }
    std::size_t save_size_device(const DeviceRect& r) const;
    // False when the buffer is smaller than the size query says.
    bool save_rect(const Rect& r, std::span<uint8_t> out) const { return save_device(to_device(r), out); }
    bool save_device(const DeviceRect& r, std::span<uint8_t> out) const;
    // Puts a copy back with its top-left corner at the rectangle's (or at
    // device pixel x, y); the clip rectangle applies. False when the buffer is
    // not a whole copy.
    bool restore_rect(const Rect& at, std::span<const uint8_t> saved);
    bool restore_device(int x, int y, std::span<const uint8_t> saved);

    // --- Text in the current font, pen colour, transparent background ---
    // x is the left end (or the centre); y the baseline (or the middle of the
    // character cell).
    void draw_string(int x, int y, std::string_view s, HAlign h = HAlign::left,
                     VAlign v = VAlign::baseline);
    void draw_char(int x, int y, char c, HAlign h = HAlign::left, VAlign v = VAlign::baseline);
    // The same at a device position (y = device row).
    void draw_string_device(int x, int y, std::string_view s, HAlign h = HAlign::left,
                            VAlign v = VAlign::baseline);
    // Widths and heights in logical pixels; the _device forms in device pixels.
    int char_width(char c) const;
    int string_width(std::string_view s) const;
    int string_width_device(std::string_view s) const;
    int font_height() const;
    int font_ascent() const;
    int font_descent() const;

    // --- The pointer ---
    Pointer& pointer() { return pointer_; }
    const Pointer& pointer() const { return pointer_; }
    void hide_pointer() { pointer_.hide(); }
    void show_pointer() { pointer_.show(); }
    // States that drawing is about to happen in r. Nothing needs doing: the
    // pointer is laid over a copy of the picture when it is presented and never
    // enters the framebuffer, so no drawing can disturb it.
    void keep_pointer_off(const Rect& r) { (void)r; }

private:
    Paint paint(int pattern) const;
    Paint pen_paint() const { return paint(pattern_); }
    int scale_x(int x) const;
    int scale_y(int y) const;

    Framebuffer fb_;
    Pointer pointer_;
    int pen_word_ = -1;
    int back_word_ = 0;
    int pattern_ = PATTERN_SOLID;
    int mode_ = TRANSFER_REPLACE;
    DeviceRect clip_;
    const Font* font_ = nullptr;
};

}  // namespace kadenzo::gfx
