// Text that comes from outside the program (a file's content, a file name, a
// library's reason) made safe to print: escape sequences and binary bytes
// never reach the terminal or the screen as they are.
#pragma once

#include <string>
#include <string_view>

namespace kadenzo {

// The text with every byte that is not printable written as "\xNN": the
// control characters (tab, line breaks and escape among them), DEL, the C1
// controls, the characters that break lines or turn the writing direction
// around, and every byte that is not part of well-formed UTF-8. Printable
// ASCII and well-formed UTF-8 letters stay as they are, and so does a
// backslash, so that text printed once prints the same again.
std::string printable(std::string_view text);

}  // namespace kadenzo
