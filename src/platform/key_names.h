// Key names of the script language: "Enter", "Esc", "Space", "F3", "Alt-I",
// "Shift-Tab", "Up", "Delete", single characters such as "a" or "A".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kadenzo::platform {

// The key a name stands for. Names of more than one character are matched
// without regard to case ("alt-i" is Alt-I); a single printable character
// stands for itself ("a" and "A" differ).
std::optional<Key> key_from_name(std::string_view name);

// The canonical name of a key, for messages; keys without a name are shown
// as "ascii N" or "scan 0xNN".
std::string key_name(Key key);

}  // namespace kadenzo::platform
