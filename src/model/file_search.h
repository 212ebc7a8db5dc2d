// Finding the program's files: first by the plain name (the current
// directory), then in the program's own data directory, then in each
// directory of the search path that start-up took from PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.h"

namespace kadenzo {

// Fills the search path from the value of PATH: split at ':', at most 6
// directories, each cut after 47 characters; every name counts, the last one
// too (an empty one names nothing and is skipped when searching).
void set_search_path(SearchPath& out, std::string_view path_variable);

// The directory holding the program's data files: KADENZO_DATA_DIR when it is
// set, else "run" beside the program (the build's run directory), else
// "../share/kadenzo" from the program (an installed program).
std::string program_data_dir();

// Every place `name` is looked for, in order: the name as given, the data
// directory (when there is one), then each search directory.
std::vector<std::string> search_locations(const SearchPath& search_path, const std::string& name,
                                          const std::string& data_dir);

// The first readable regular file among the search locations, or nothing.
std::optional<std::string> find_file(const SearchPath& search_path, const std::string& name,
                                     const std::string& data_dir);
// The same with the program's own data directory.
std::optional<std::string> find_file(const Context& ctx, const std::string& name);

}  // namespace kadenzo
