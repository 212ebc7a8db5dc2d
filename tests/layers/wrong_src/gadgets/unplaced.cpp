// A file in a folder no layer owns.
#include "core/context.h"
