// Finding and loading a font file along the program's search order.
#pragma once

#include <string>

#include "model/context.h"
#include "gfx/font.h"

namespace kadenzo::ui {

// 1 when the font could be loaded from the name as given or, failing that,
// from the data directory or one of the search directories, tried in order
// (a file that is there but no font does not stop the search); else 0.
int find_font(const SearchPath& search_path, const std::string& name, gfx::Font& out);
int find_font(const SearchPath& search_path, const std::string& name, const std::string& data_dir, gfx::Font& out);

}  // namespace kadenzo::ui
