// Shared pieces of the platform layer.
#include "platform/platform.h"
