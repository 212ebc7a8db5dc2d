// What the pages' menus show from the document: the check marks a bar starts
// with, and the rules that enable or disable entries each time a menu opens
// (the pattern page's by the current pattern and the interface, the score
// page's by the score and its view). The librarian and notepad have none.
#pragma once

#include "model/context.h"
#include "toolkit/menu_bar.h"

namespace kadenzo::ui {

// The record of the interface driver that is open, or null when none is.
const InterfaceDriver* configured_interface(const Context& ctx);
// Notes leave through the driver's three-byte send, whose port mask is one
// byte: ports 1..8 only, whatever number of output ports the driver has. A
// dialog offers no port above these for a line, the metronome or a program set.
inline constexpr int kNotePortCount = 8;

// Marks of the settings the bar's toggles and radio groups show.
void set_initial_marks(const Context& ctx, MenuBar& mb);
// The enablement rules of the page that built the bar (none for a bar built
// by hand or for the librarian and notepad).
void apply_menu_rules(const Context& ctx, MenuBar& mb);
void pattern_menu_rules(const Context& ctx, MenuBar& mb);
void score_menu_rules(const Context& ctx, MenuBar& mb);

}  // namespace kadenzo::ui
