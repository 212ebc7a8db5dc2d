// The back ends this build has, by the names driver files give them. A back
// end whose package the build was configured without (JACK, ALSA,
// FluidSynth) keeps its name: a driver file naming it loads and fails to
// open with the reason ("this build has no JACK back end").
#pragma once

#include "drivers/core/backend_registry.h"

namespace kadenzo::drivers {

// Why a back end this build lacks does not open; also what the program says
// for the JACK transport and the offline render without their packages.
inline constexpr const char* kNoJackBackEnd = "this build has no JACK back end";
inline constexpr const char* kNoAlsaBackEnd = "this build has no ALSA back end";
inline constexpr const char* kNoSynthesizerBackEnd = "this build has no synthesizer back end";

// "synth", "wavfile", "monitor", "jack", "alsa" and "serial", less those
// this build lacks.
BackendRegistry builtin_backends();

}  // namespace kadenzo::drivers
