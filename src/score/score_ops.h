// Operations on the score's list of measures.
#pragma once

#include "core/context.h"

namespace kadenzo {

// Back to 32 empty measures, the view at the start, section and range 0..31;
// work_changed set.
void score_clear(Context& ctx);

}  // namespace kadenzo
