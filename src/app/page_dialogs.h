// The dialog hooks every page shares: which dialog each menu entry, key and
// right click opens, filled once for the whole program.
#pragma once

#include "shell/page_dialogs.h"

namespace kadenzo {

class Program;

ui::PageDialogs make_page_dialogs(Program& program);

}  // namespace kadenzo
