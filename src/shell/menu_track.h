// Tracking a press on a page's menu bar, with the pages' enablement rules
// applied when a menu opens.
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo::ui {

// Stops playback, applies the current page's rules, then follows a press on
// the bar until the button is released; the choice is left in chosen_menu /
// chosen_item (-1 when none).
void mbar_track(ProgramToolkit& tk);

}  // namespace kadenzo::ui
