// Rectangles of the MIDI-file load page.
#include "pages/midiload/smf_load_layout.h"

#include <algorithm>

#include "toolkit/dbox.h"

namespace kadenzo::midiload {

namespace {

// The thumb is 20 pixels tall, and thumb_rect takes this height out of the bar's travel.
constexpr int kThumbHeight = 20;

// Cells are 24 pixels wide from x 201, and y grows upward here, so channels 0..7 sit on the upper
// row (172..187) and 8..15 on the row below (157..172). For example, c = 10 gives x = 201 + 24*2 =
// 249 and the rectangle (249, 157, 273, 172).
gfx::Rect channel_rect(int c) {
    const int x = 201 + 24 * (c % 8);
    return c < 8 ? gfx::Rect(x, 172, x + 24, 187) : gfx::Rect(x, 157, x + 24, 172);
}

// Option i sits 14 pixels below option i-1 and is 15 by 9 pixels. For example, top 125 and i = 2
// give (201, 88, 216, 97).
gfx::Rect choice_rect(int i, int top) { return gfx::Rect(201, top - 14 * i - 9, 216, top - 14 * i); }

}  // namespace

// Row 0 is the top row. Row r ends at kTrackList.y2 - 13*r, so row 0 spans 295..308 and row 22
// spans 9..22, which meets the list's bottom exactly.
gfx::Rect track_number_cell(int row) {
    const int y2 = kTrackList.y2 - kRowHeight * row;
    return gfx::Rect(429, y2 - kRowHeight, 469, y2);
}

gfx::Rect track_name_cell(int row) {
    const int y2 = kTrackList.y2 - kRowHeight * row;
    return gfx::Rect(470, y2 - kRowHeight, 678, y2);
}

// The id ranges are tested before the switch. A track row takes the y of its number cell and runs
// from x 429 to 678, across both cells. Any id outside all of these gives an empty Rect.
gfx::Rect area_rect(int id) {
    if (id >= kAreaChannel && id < kAreaChannel + kChannels) return channel_rect(id - kAreaChannel);
    if (id >= kAreaMeterChoice && id < kAreaMeterChoice + 3) return choice_rect(id - kAreaMeterChoice, 125);
    if (id >= kAreaKitChoice && id < kAreaKitChoice + 3) return choice_rect(id - kAreaKitChoice, 56);
    if (id >= kAreaTrackRow && id < kAreaTrackRow + kTrackRows) {
        const int row = id - kAreaTrackRow;
        return gfx::Rect(429, track_number_cell(row).y1, 678, track_number_cell(row).y2);
    }
    switch (id) {
    case kAreaViewFiles: return gfx::Rect(20, 304, 150, 321);
    case kAreaLoad: return gfx::Rect(45, 267, 125, 284);
    case kAreaCancel: return gfx::Rect(45, 240, 125, 257);
    case kAreaDesignMeter: return gfx::Rect(20, 94, 150, 111);
    case kAreaDesignKit: return gfx::Rect(20, 67, 150, 84);
    case kAreaLoadKit: return gfx::Rect(20, 40, 150, 57);
    case kAreaAllChannels: return gfx::Rect(353, 190, 393, 203);
    case kAreaAllTracks: return gfx::Rect(429, 308, 469, 321);
    case kAreaUp: return gfx::Rect(679, 293, 699, 308);
    case kAreaDown: return gfx::Rect(679, 9, 699, 24);
    case kAreaBar: return gfx::Rect(679, 24, 699, 293);
    case kAreaShareMeasures: return gfx::Rect(kShareBox.x1, kShareBox.y1, 160, kShareBox.y2);
    default: return gfx::Rect();
    }
}

// The thumb's top moves down in step with first / range. With the bar at 24..293, travel is 247.
// For count 33 and first 5, range is 10 and top is 292 - 1235/10 = 169, so the thumb is (681, 149,
// 697, 169). With 23 tracks or fewer, range is 1, and first 0 puts the top at 292.
gfx::Rect thumb_rect(int first, int count) {
    const gfx::Rect bar = area_rect(kAreaBar);
    const int travel = bar.y2 - bar.y1 - 2 - kThumbHeight;
    const int range = std::max(1, count - kTrackRows);
    const int top = bar.y2 - 1 - travel * std::clamp(first, 0, range) / range;
    return gfx::Rect(bar.x1 + 2, top - kThumbHeight, bar.x2 - 2, top);
}

// Opens an area list of kAreaCount entries and gives every id from 0 upward its rectangle from
// area_rect.
void register_areas(ui::ProgramToolkit& tk) {
    ui::sbox_open(tk, kAreaCount);
    for (int id = 0; id < kAreaCount; ++id) {
        const gfx::Rect r = area_rect(id);
        ui::sbox_rect(tk, id, r.x1, r.y1, r.x2, r.y2);
    }
}

}  // namespace kadenzo::midiload
