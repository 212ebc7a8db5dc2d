// What a page's redraw is asked to refresh, one bit per part. The bits mean
// the same part on every page that has it (the score page's names column is
// the pattern page's name box bit); -1 asks for everything.
#pragma once

namespace kadenzo {

inline constexpr int kRedrawAll = -1;
inline constexpr int kRedrawMenuBar = 0x0001;
inline constexpr int kRedrawLineColumn = 0x0002;
inline constexpr int kRedrawSwatches = 0x0004;    // the loudness palette
inline constexpr int kRedrawTempo = 0x0008;
inline constexpr int kRedrawGrid = 0x0010;        // the pattern grid
inline constexpr int kRedrawNames = 0x0020;       // the pattern's name box; the score's names column
inline constexpr int kRedrawDocNames = 0x0040;    // the librarian's document list
inline constexpr int kRedrawViewedNames = 0x0080; // the librarian's viewed list
inline constexpr int kRedrawPlayLabel = 0x1000;
inline constexpr int kRedrawNumbers = 0x2000;     // the score's measure numbers
inline constexpr int kRedrawThumbs = 0x4000;
inline constexpr int kRedrawScoreGrid = 0x8000;

}  // namespace kadenzo
