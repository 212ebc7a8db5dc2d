// The JACK transport as a tempo source: rolling state, position, and the
// tempo when a timebase master gives bar, beat and tick. Where the user lets
// it, Kadenzo becomes the timebase master itself when the transport has
// none, giving BBT from its tempo and meter. Only a running server is used,
// never started.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drivers/core/tempo_source.h"

namespace kadenzo::drivers {

// Connects to the running JACK server (the default one, or the one
// JACK_DEFAULT_SERVER names). Null with the reason when there is none.
// `timebase_master` off: Kadenzo never registers as the timebase master.
std::unique_ptr<TempoSource> open_jack_transport(double bpm, bool timebase_master, std::function<void()> on_change,
                                                 std::string& reason);

}  // namespace kadenzo::drivers
