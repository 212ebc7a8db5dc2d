// The 32 fill patterns: 8 x 8 bits, one byte a row from the top, the most
// significant bit leftmost. A set bit takes the pen colour, a clear bit the
// background colour. Patterns line up with the device's pixel grid, so
// neighbouring fills join without seams.
#pragma once

#include <array>
#include <cstdint>

namespace kadenzo::gfx {

constexpr int PATTERN_COUNT = 32;

constexpr int PATTERN_BACKGROUND = 0;  // background colour only
constexpr int PATTERN_SOLID = 1;       // pen colour only
constexpr int PATTERN_HALFTONE = 3;    // 50 % checkerboard

using FillPattern = std::array<uint8_t, 8>;

// Pattern n (numbers wrap modulo 32, so any word selects some pattern).
const FillPattern& fill_pattern(int n);

}  // namespace kadenzo::gfx
