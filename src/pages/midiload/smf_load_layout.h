// Where everything sits on the MIDI-file load page: the ids of its clickable
// areas and their rectangles, the boxes and labels around them.
#pragma once

#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo::midiload {

inline constexpr int kChannels = 16;
inline constexpr int kTrackRows = 23;

// Area ids; a click goes to the lowest id whose rectangle holds the pointer.
inline constexpr int kAreaViewFiles = 0;
inline constexpr int kAreaLoad = 1;
inline constexpr int kAreaCancel = 2;
inline constexpr int kAreaDesignMeter = 3;
inline constexpr int kAreaDesignKit = 4;
inline constexpr int kAreaLoadKit = 5;
inline constexpr int kAreaChannel = 6;          // 6..21, channels 1..16
inline constexpr int kAreaAllChannels = 22;
inline constexpr int kAreaMeterChoice = 23;     // 23..25
inline constexpr int kAreaKitChoice = 26;       // 26..28
inline constexpr int kAreaAllTracks = 29;
inline constexpr int kAreaTrackRow = 30;        // 30..52
inline constexpr int kAreaUp = 53;
inline constexpr int kAreaDown = 54;
inline constexpr int kAreaBar = 55;
inline constexpr int kAreaShareMeasures = 56;   // the check box with its label
inline constexpr int kAreaCount = 57;

// The page's frame and title band.
inline const gfx::Rect kTitleBand(4, 330, 715, 345);
inline const gfx::Rect kFrame(4, 2, 715, 330);
// The boxes: titles, bodies and the filter sections.
inline const gfx::Rect kInfoTitle(171, 308, 409, 321);
inline const gfx::Rect kInfoBody(171, 239, 409, 308);
inline const gfx::Rect kFiltersTitle(171, 209, 409, 222);
inline const gfx::Rect kChannelSection(171, 147, 409, 209);
inline const gfx::Rect kMeterSection(171, 78, 409, 147);
inline const gfx::Rect kKitSection(171, 9, 409, 78);
inline const gfx::Rect kTracksTitle(469, 308, 699, 321);
inline const gfx::Rect kTrackList(429, 9, 678, 308);
inline constexpr int kRowHeight = 13;  // 23 rows fill the list's 299 pixels
// "Repeated Measures": the caption's baseline and the check box of "Share
// Patterns", in the free room between "Cancel" and "Design Meter...".
inline constexpr int kShareCaptionY = 222;
inline const gfx::Rect kShareBox(20, 196, 35, 211);
// The fields of "File Information".
inline const gfx::Rect kFileNameField(241, 285, 353, 298);
inline const gfx::Rect kFormatField(241, 267, 281, 280);
inline const gfx::Rect kTracksField(241, 249, 281, 262);

// Rectangles by area id; a track row covers its number and name cells.
gfx::Rect area_rect(int id);
gfx::Rect track_number_cell(int row);
gfx::Rect track_name_cell(int row);
// The thumb in the bar for the first visible track of `count`.
gfx::Rect thumb_rect(int first, int count);

// Opens the page's areas with their rectangles.
void register_areas(ui::ProgramToolkit& tk);

}  // namespace kadenzo::midiload
