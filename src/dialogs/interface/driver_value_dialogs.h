// The two "Special" dialogs of the interface page: the synthesizer's melodic
// or percussion mode, and the processor delay of the serial and monitor
// drivers. Each returns the new value, or the old one on Cancel.
#pragma once

#include "shell/program_toolkit.h"

namespace kadenzo::iface {

int sb_special(ui::ProgramToolkit& tk, int value);
int delay_special(ui::ProgramToolkit& tk, int value);

}  // namespace kadenzo::iface
