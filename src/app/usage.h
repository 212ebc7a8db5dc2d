// What --help and --version print.
#pragma once

#include <string>
#include <vector>

namespace kadenzo {

// The command line, the program's own options and the platform's.
std::string usage_text();
// "Kadenzo <version>", then the driver back ends this build has.
std::string version_text(const std::vector<std::string>& backends);

}  // namespace kadenzo
