// The free-standing drum kit used as the new design of a MIDI-file import, and
// the import settings kept in the document.
#pragma once

#include <array>
#include <cstdint>

#include "model/document.h"

namespace kadenzo {

struct KitLine {
    std::array<char, 12> name{};
    int16_t channel = 0;  // 0..15
    int16_t key = 0;      // 0..127
};

struct DrumKit {
    std::array<KitLine, kLineCount> lines{};
    int16_t set_all_channel = 0;  // channel last chosen in "Set All Channels"

    DrumKit();
};

struct ImportSettings {
    int16_t import_meter_choice = 2;  // 0 existing meter, 1 new design, 2 best fit
    int16_t import_beats = 4;
    int16_t import_divisions = 4;
    int16_t import_kit_choice = 2;    // 0 existing kit, 1 new design, 2 best fit
    std::array<int16_t, 16> channel_filter{};  // entry c nonzero = channel c imported
};

}  // namespace kadenzo
