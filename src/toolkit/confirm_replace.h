// The question asked before a save overwrites an existing file.
#pragma once

#include <string>

#include "toolkit/toolkit.h"

namespace kadenzo::ui {

// 0 to go ahead (no such file, or the user said "Yes"), 1 when the user
// refused. redraw is set to 1 when the screen under the question could not
// be put back and the caller must redraw its page, else 0.
int confirm_replace(Toolkit& tk, const std::string& path, int& redraw);

}  // namespace kadenzo::ui
