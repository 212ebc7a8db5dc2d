// The JACK library's output goes nowhere: every failure that matters comes
// back to the program as a status and is reported by it, once.
#include "drivers/jack/jack_client.h"

namespace kadenzo::drivers {

namespace {

void drop_jack_library_text(const char*) {}

}  // namespace

jack_client_t* open_quiet_jack_client(const char* name, jack_status_t& status) {
    jack_set_error_function(drop_jack_library_text);
    jack_set_info_function(drop_jack_library_text);
    return jack_client_open(name, JackNoStartServer, &status);
}

}  // namespace kadenzo::drivers
