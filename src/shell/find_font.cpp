// find_font: every search location in turn until one loads.
#include "shell/find_font.h"

#include "model/file_search.h"

namespace kadenzo::ui {

// Returns at the first location whose load succeeds. A failed load moves on to the next location.
// `out` is assigned only when 1 is returned.
int find_font(const SearchPath& search_path, const std::string& name, const std::string& data_dir, gfx::Font& out) {
    for (const std::string& path : search_locations(search_path, name, data_dir)) {
        gfx::FontResult loaded = gfx::load_font_file(path);
        if (!loaded.ok()) continue;
        out = std::move(loaded.font);
        return 1;
    }
    return 0;
}

int find_font(const SearchPath& search_path, const std::string& name, gfx::Font& out) {
    // The data directory is taken from program_data_dir.
    return find_font(search_path, name, program_data_dir(), out);
}

}  // namespace kadenzo::ui
