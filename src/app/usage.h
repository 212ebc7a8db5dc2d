// What --help and --version print.
#pragma once

#include <string>

namespace kadenzo {

// The command line, the program's own options and the platform's.
std::string usage_text();
// "Kadenzo <version>".
std::string version_text();

}  // namespace kadenzo
