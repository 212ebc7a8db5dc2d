// Search order for the program's files: as named, data directory, PATH.
#include "model/file_search.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kadenzo {

namespace {
// A path counts only when it is a regular file that the process may read. The error_code overload
// makes a missing path or an unreadable directory yield false instead of throwing.
bool readable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// The stored names are fixed buffers. The length stops at the first NUL, or at the end of the
// buffer when there is none.
std::string_view dir_name(const std::array<char, kSearchDirSize>& dir) {
    return std::string_view(dir.data(), ::strnlen(dir.data(), dir.size()));
}
}  // namespace

// Every call starts from an empty search path. Empty pieces are kept as entries. For example,
// "/bin::/usr/bin" gives three entries with an empty middle one, and "/bin:" gives "/bin" plus an
// empty last entry. Pieces beyond kSearchDirs are dropped.
void set_search_path(SearchPath& out, std::string_view path_variable) {
    out = SearchPath{};
    if (path_variable.empty()) return;
    std::size_t start = 0;
    while (out.count < kSearchDirs) {
        const std::size_t end = path_variable.find(':', start);
        std::string_view dir = path_variable.substr(start, end == std::string_view::npos ? end : end - start);
        // One byte of the buffer is left free, so a NUL can end the name for dir_name.
        dir = dir.substr(0, kSearchDirSize - 1);
        std::copy(dir.begin(), dir.end(), out.dirs[out.count].begin());
        ++out.count;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::string program_data_dir() {
    // An empty KADENZO_DATA_DIR counts as unset.
    if (const char* dir = std::getenv("KADENZO_DATA_DIR"); dir && *dir) return dir;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the /proc/self/exe link there is no data directory, and search_locations leaves that
    // step out.
    if (ec) return {};
    // Built: the run directory beside the program; installed: PREFIX/share.
    const auto run = exe.parent_path() / "run";
    const auto installed = exe.parent_path().parent_path() / "share" / "kadenzo";
    // The installed directory wins only when "run" is missing and it exists. Otherwise "run" is
    // returned even when it does not exist.
    if (!std::filesystem::is_directory(run, ec) && std::filesystem::is_directory(installed, ec))
        return installed.string();
    return run.string();
}

std::vector<std::string> search_locations(const SearchPath& search_path, const std::string& name,
                                          const std::string& data_dir) {
    std::vector<std::string> out{name};
    if (!data_dir.empty()) out.push_back(data_dir + "/" + name);
    // The count is capped, so a damaged count cannot index past the dirs array.
    for (int i = 0; i < std::min<int>(search_path.count, kSearchDirs); ++i) {
        const std::string_view dir = dir_name(search_path.dirs[i]);
        if (dir.empty()) continue;  // an empty entry names nothing
        out.push_back(std::string(dir) + "/" + name);
    }
    return out;
}

std::optional<std::string> find_file(const SearchPath& search_path, const std::string& name,
                                     const std::string& data_dir) {
    for (const std::string& path : search_locations(search_path, name, data_dir))
        if (readable(path)) return path;
    return std::nullopt;
}

std::optional<std::string> find_file(const Context& ctx, const std::string& name) {
    // The data directory is worked out again on every call.
    return find_file(ctx.search_path, name, program_data_dir());
}

}  // namespace kadenzo
