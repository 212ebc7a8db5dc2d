// Opening a JACK client without a word from the JACK library itself: left to
// itself it prints its own errors and notes on standard error (some five
// lines when no server runs) before Kadenzo says in one line what went wrong.
#pragma once

#include <jack/jack.h>

namespace kadenzo::drivers {

// jack_client_open that never starts a server, with the library's error and
// information output silenced for every client of the process from then on.
jack_client_t* open_quiet_jack_client(const char* name, jack_status_t& status);

}  // namespace kadenzo::drivers
