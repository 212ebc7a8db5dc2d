// Finding the program's files: first by the plain name in the current
// directory, then in the program's own data directory, then in each directory
// of the search path taken from PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadenzo {

// At most 6 directories of at most 47 characters, split at the platform's
// separator; every name counts, the last one too.
std::vector<std::string> search_path_from(std::string_view path_variable);

// The directory holding the program's data files: "run" beside the program
// (the build's run directory), or KADENZO_DATA_DIR when it is set.
std::string program_data_dir();

// The first readable location of `name` in the search order, or nothing.
std::optional<std::string> find_file(const std::string& name, const std::vector<std::string>& search_path,
                                     const std::string& data_dir);

}  // namespace kadenzo
