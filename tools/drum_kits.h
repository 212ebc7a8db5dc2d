// The drum kits the build ships: each a list of 20 voices (name and General
// MIDI percussion key) on channel 10. The default document uses the first.
#pragma once

#include <array>
#include <cstdint>

#include "model/document.h"

namespace kadenzo::tools {

struct DrumVoice {
    const char* name;  // at most 11 characters
    int8_t key;        // General MIDI percussion key
};

using KitVoices = std::array<DrumVoice, kLineCount>;

struct ShippedKit {
    const char* file;  // written into the run directory
    KitVoices voices;
};

inline constexpr uint8_t kDrumChannel = 9;  // channel 10 as the wire counts

// The voices used most come first.
inline constexpr KitVoices kGeneralMidiKit{{
    {"Kick", 36}, {"Snare", 38}, {"Closed Hat", 42}, {"Open Hat", 46}, {"Low Tom", 45},
    {"Mid Tom", 47}, {"High Tom", 50}, {"Crash", 49}, {"Ride", 51}, {"Clap", 39},
    {"Rim", 37}, {"Cowbell", 56}, {"Tambourine", 54}, {"Pedal Hat", 44}, {"Ride Bell", 53},
    {"Splash", 55}, {"Shaker", 70}, {"Claves", 75}, {"Hi Conga", 63}, {"Low Conga", 64},
}};

inline constexpr std::array<ShippedKit, 4> kShippedKits{{
    {"gm.kit", kGeneralMidiKit},
    // A rock kit: two kicks, snare and rim, hats, four toms, cymbals.
    {"rock.kit", {{{"Kick", 36}, {"Snare", 38}, {"Closed Hat", 42}, {"Open Hat", 46}, {"Pedal Hat", 44},
                   {"Rack Tom", 48}, {"Tom 2", 47}, {"Floor Tom", 43}, {"Low Floor", 41}, {"Crash", 49},
                   {"Crash 2", 57}, {"Ride", 51}, {"Ride Bell", 53}, {"China", 52}, {"Splash", 55},
                   {"Side Stick", 37}, {"Kick 2", 35}, {"Snare 2", 40}, {"Cowbell", 56}, {"Tambourine", 54}}}},
    // An electronic kit on General MIDI keys: the electric snare, claps,
    // short hats and the small percussion of drum machines.
    {"electro.kit", {{{"Kick", 35}, {"E-Snare", 40}, {"Clap", 39}, {"Closed Hat", 42}, {"Open Hat", 46},
                      {"Rim Shot", 37}, {"Cowbell", 56}, {"Claves", 75}, {"Maracas", 70}, {"Low Tom", 41},
                      {"Mid Tom", 45}, {"High Tom", 48}, {"Crash", 49}, {"Ride", 51}, {"Tambourine", 54},
                      {"Low Conga", 64}, {"Hi Conga", 63}, {"Cabasa", 69}, {"Kick 2", 36}, {"Pedal Hat", 44}}}},
    // Latin percussion first, a small kit after it.
    {"latin.kit", {{{"Hi Conga", 63}, {"Mute Conga", 62}, {"Low Conga", 64}, {"Hi Bongo", 60}, {"Low Bongo", 61},
                    {"Hi Timbale", 65}, {"Lo Timbale", 66}, {"Claves", 75}, {"Cowbell", 56}, {"Guiro", 73},
                    {"Cabasa", 69}, {"Maracas", 70}, {"Hi Agogo", 67}, {"Low Agogo", 68}, {"Whistle", 71},
                    {"Kick", 36}, {"Side Stick", 37}, {"Snare", 38}, {"Closed Hat", 42}, {"Ride", 51}}}},
}};

}  // namespace kadenzo::tools
