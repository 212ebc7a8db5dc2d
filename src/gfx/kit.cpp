// The kit's state, the mapping between the logical screen and the device, and
// the rectangle operations.
#include "gfx/kit.h"

#include <algorithm>

namespace kadenzo::gfx {

namespace {
// Division rounding toward minus infinity (coordinates may be negative).
int floor_div(long long a, long long b) {
    long long q = a / b;
    // Division truncates toward zero, so a non-zero remainder with operands of opposite sign steps
    // down once: -7 / 2 gives -3, corrected to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// Ceiling as minus the floor of the negation: 7 / 2 gives -(-4) = 4.
int ceil_div(long long a, long long b) { return -floor_div(-a, b); }
}  // namespace

// clip_ is built from device_screen(), which reads fb_; fb_ is declared before clip_, so it is
// constructed first.
Kit::Kit(DeviceMode mode) : fb_(mode), clip_(device_screen()) {}

// --- Mapping ---

int Kit::scale_x(int x) const { return floor_div(static_cast<long long>(x) * fb_.width(), LOGICAL_WIDTH); }
int Kit::scale_y(int y) const { return floor_div(static_cast<long long>(y) * fb_.height(), LOGICAL_HEIGHT); }

int Kit::to_device_x(int x) const { return scale_x(x); }
// Logical y counts up from the bottom, so logical 0 lands on the last device row.
int Kit::to_device_y(int y) const { return fb_.max_y() - scale_y(y); }

// The last logical point whose area starts at or before the device pixel.
int Kit::to_logical_x(int dx) const {
    // On a 640-wide device, pixel 0 gives (720 - 1) / 640 = 1: points 0 and 1 both scale into
    // pixel 0, and 1 is the last.
    return floor_div((static_cast<long long>(dx) + 1) * LOGICAL_WIDTH - 1, fb_.width());
}

int Kit::to_logical_y(int dy) const {
    const long long from_bottom = fb_.max_y() - dy;
    return floor_div((from_bottom + 1) * LOGICAL_HEIGHT - 1, fb_.height());
}

DeviceRect Kit::to_device(const Rect& r) const {
    if (r.empty()) return DeviceRect{};
    DeviceRect d;
    d.x1 = scale_x(r.x1);
    // Ending one pixel before the next point's start makes adjacent rectangles abut without
    // overlap; the max keeps at least one column when that falls left of x1.
    d.x2 = std::max(d.x1, scale_x(r.x2 + 1) - 1);
    d.y2 = fb_.max_y() - scale_y(r.y1);
    // Logical y1 is the bottom edge, so it fixes the bottom device row y2; the min keeps at least
    // one row.
    d.y1 = std::min(d.y2, fb_.height() - scale_y(r.y2 + 1));
    return d;
}

Rect Kit::to_logical(const DeviceRect& d) const {
    // The first logical point of a device pixel: on a device narrower than the
    // logical screen several points share a pixel.
    const auto first_x = [&](int dx) {
        return std::min(ceil_div(static_cast<long long>(dx) * LOGICAL_WIDTH, fb_.width()), to_logical_x(dx));
    };
    const auto first_y = [&](int dy) {
        const long long from_bottom = fb_.max_y() - dy;
        // On a 480-high device, the pixel 3 rows above the bottom gives a ceiling of 3 but belongs
        // to point 2, since point 3 starts 4 rows up; the min picks 2.
        return std::min(ceil_div(from_bottom * LOGICAL_HEIGHT, fb_.height()), to_logical_y(dy));
    };
    Rect r;
    r.x1 = static_cast<int16_t>(first_x(d.x1));
    r.x2 = static_cast<int16_t>(to_logical_x(d.x2));
    r.y1 = static_cast<int16_t>(first_y(d.y2));
    r.y2 = static_cast<int16_t>(to_logical_y(d.y1));
    return r;
}

// --- State ---

bool Kit::set_transfer_mode(int mode) {
    if (!is_transfer_mode(mode)) return false;
    mode_ = mode;
    return true;
}

void Kit::set_clip(const Rect& r) { set_clip_device(to_device(r)); }

void Kit::set_clip_device(const DeviceRect& r) {
    clip_ = intersect(r, device_screen());
    if (clip_.empty()) clip_ = DeviceRect{};
}

Paint Kit::paint(int pattern) const {
    Paint p;
    p.pen = colour_index(pen_word_);
    p.back = colour_index(back_word_);
    p.pattern = &fill_pattern(pattern);
    p.mode = mode_;
    p.clip = clip_;
    return p;
}

// --- Rectangles ---

void Kit::frame_rect(const Rect& r) { frame_device(to_device(r)); }
void Kit::paint_rect(const Rect& r) { paint_device(to_device(r)); }
void Kit::fill_rect(const Rect& r, int pattern) { fill_device(to_device(r), pattern); }
void Kit::erase_rect(const Rect& r) { erase_device(to_device(r)); }
void Kit::invert_rect(const Rect& r) { invert_device(to_device(r)); }

void Kit::frame_device(const DeviceRect& r) {
    fb_.touch();
    if (r.empty()) return;
    const Paint p = pen_paint();
    pattern_span(fb_, p, r.y1, r.x1, r.x2);
    if (r.y2 > r.y1) pattern_span(fb_, p, r.y2, r.x1, r.x2);
    // Each pixel once, so exclusive-or frames take themselves away again.
    for (int y = r.y1 + 1; y < r.y2; ++y) {
        pattern_pixel(fb_, p, r.x1, y);
        // A one-column rectangle would otherwise draw each side pixel twice.
        if (r.x2 > r.x1) pattern_pixel(fb_, p, r.x2, y);
    }
}

void Kit::paint_device(const DeviceRect& r) {
    fb_.touch();
    pattern_rect(fb_, pen_paint(), r);
}

void Kit::fill_device(const DeviceRect& r, int pattern) {
    fb_.touch();
    pattern_rect(fb_, paint(pattern), r);
}

void Kit::erase_device(const DeviceRect& r) {
    fb_.touch();
    solid_rect(fb_, clip_, r, colour_index(back_word_));
}

void Kit::invert_device(const DeviceRect& r) {
    fb_.touch();
    // Qualified so that name lookup reaches the free function rather than the member
    // Kit::invert_rect.
    gfx::invert_rect(fb_, clip_, r);
}

}  // namespace kadenzo::gfx
