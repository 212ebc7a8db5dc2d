// A back end that builds on another back end: each stands on the driver
// core alone.
#pragma once

#include "drivers/core/driver_backend.h"
#include "drivers/jack/jack_backend.h"
