// The General MIDI percussion names, shortened to the line name's 11 characters.
#include "model/gm_percussion.h"

#include <array>

namespace kadenzo {

namespace {

constexpr int kFirstKey = 35;
// Entry i is the name of key kFirstKey + i, so the 47 entries cover keys 35 to 81.
constexpr std::array<std::string_view, 47> kNames = {
    "Kick 2",     "Kick",       "Side Stick", "Snare",      "Clap",       "E-Snare",    "Low Floor",
    "Closed Hat", "Floor Tom",  "Pedal Hat",  "Low Tom",    "Open Hat",   "Mid Tom",    "Hi-Mid Tom",
    "Crash",      "High Tom",   "Ride",       "China",      "Ride Bell",  "Tambourine", "Splash",
    "Cowbell",    "Crash 2",    "Vibraslap",  "Ride 2",     "Hi Bongo",   "Low Bongo",  "Mute Conga",
    "Hi Conga",   "Low Conga",  "Hi Timbale", "Lo Timbale", "Hi Agogo",   "Low Agogo",  "Cabasa",
    "Maracas",    "Whistle",    "Whistle 2",  "Guiro",      "Long Guiro", "Claves",     "Hi Wood",
    "Low Wood",   "Mute Cuica", "Open Cuica", "Mute Tri",   "Open Tri",
};

}  // namespace

std::string_view gm_percussion_name(int key) {
    const int i = key - kFirstKey;
    // Key 35 gives index 0, "Kick 2". Key 81 gives index 46, "Open Tri". Key 34 or 82 falls
    // outside the table and gives an empty view.
    return i >= 0 && i < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(i)] : std::string_view();
}

}  // namespace kadenzo
