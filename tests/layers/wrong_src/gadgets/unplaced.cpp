// A file in a folder no layer owns.
#include "model/context.h"
