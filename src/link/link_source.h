// The Ableton Link session as a tempo source: Kadenzo joins the session on
// the local network when the source is made and leaves it when it goes.
#pragma once

#include <memory>
#include <string>

#include "drivers/core/tempo_source.h"

namespace kadenzo::drivers {

// Joins the Link session with start/stop sync on, proposing `bpm` to a
// session of its own; `on_change` becomes the source's. Null with the
// reason when Link cannot run.
std::unique_ptr<TempoSource> open_link_source(double bpm, std::function<void()> on_change, std::string& reason);

}  // namespace kadenzo::drivers
