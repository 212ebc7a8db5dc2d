// The plain page: what a page number shows until its real page exists. It
// stores its number, shows its page's menu bar (none on pages 4 and 5) and a
// caption, moves between pages by the Page menu and Alt-F1..Alt-F4, quits by
// Files "Quit Kadenzo" and Alt-Q, and answers a closed window like Alt-Q.
// Pages 4 and 5 go back to the page before with Esc. The pattern page also
// starts and stops playback with the space bar and opens page 5 from
// "MIDI/Sound Interfaces...".
#pragma once

#include <memory>

#include "shell/page.h"

namespace kadenzo {

class Program;

std::unique_ptr<ui::Page> make_plain_page(Program& program, PageId id);

// What one key does on plain page `number`: the next page, kStayOnPage, or
// kQuitCommand (Alt-Q). previous is the page to go back to from 4 and 5.
inline constexpr int kStayOnPage = -1;
inline constexpr int kQuitCommand = -2;
inline constexpr int kTogglePlay = -3;
int plain_page_key(int number, int previous, int code, bool extended);
// The same for a menu choice.
int plain_page_menu(int number, int menu, int item);

}  // namespace kadenzo
