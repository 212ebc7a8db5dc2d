// The General MIDI percussion map: the short name of each drum key (35..81)
// as a line column shows it, for kits that come from a MIDI file.
#pragma once

#include <string_view>

namespace kadenzo {

// The channel General MIDI plays drums on, counted from 0 (channel 10).
inline constexpr int kGmDrumChannel = 9;

// The drum of key 35..81 in at most 11 characters; "" for any other key.
std::string_view gm_percussion_name(int key);

}  // namespace kadenzo
