// Search order for the program's files: current directory, data directory, PATH.
#include "app/file_search.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kadenzo {

namespace {
// search_path_from keeps at most this many directories; any entries after the sixth are dropped.
constexpr std::size_t kMaxDirs = 6;
// Each directory entry is cut to its first 47 characters, so a longer directory name yields a
// shortened path.
constexpr std::size_t kMaxDirChars = 47;

// Only a regular file that access() reports as readable counts. The error_code overload makes a
// missing path or a stat failure return false instead of throwing.
bool readable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}
}  // namespace

std::vector<std::string> search_path_from(std::string_view path_variable) {
    std::vector<std::string> dirs;
    if (path_variable.empty()) return dirs;
    std::size_t start = 0;
    // Empty entries are kept, so "a::b:" gives "a", "", "b", "". find_file skips the empty ones.
    while (dirs.size() < kMaxDirs) {
        std::size_t end = path_variable.find(':', start);
        std::string_view dir = path_variable.substr(start, end == std::string_view::npos ? end : end - start);
        dirs.emplace_back(dir.substr(0, kMaxDirChars));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return dirs;
}

std::string program_data_dir() {
    if (const char* dir = std::getenv("KADENZO_DATA_DIR"); dir && *dir) return dir;
    std::error_code ec;
    // If the link can't be read, the result is empty and find_file then skips the data directory.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / "run").string();
}

std::optional<std::string> find_file(const std::string& name, const std::vector<std::string>& search_path,
                                     const std::string& data_dir) {
    // The name is tried as given first, so an absolute path or one relative to the current
    // directory wins over every search directory.
    if (readable(name)) return name;
    if (!data_dir.empty() && readable(data_dir + "/" + name)) return data_dir + "/" + name;
    for (const auto& dir : search_path) {
        if (dir.empty()) continue;  // an empty entry names nothing
        std::string path = dir + "/" + name;
        if (readable(path)) return path;
    }
    return std::nullopt;
}

}  // namespace kadenzo
