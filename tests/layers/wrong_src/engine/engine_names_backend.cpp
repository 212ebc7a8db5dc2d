// The engine naming a back end: it reaches them only through the registry
// the program hands to the driver manager.
#include "drivers/core/backend_registry.h"
#include "drivers/jack/jack_backend.h"
