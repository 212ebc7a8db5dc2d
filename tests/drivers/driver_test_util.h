// Helpers for the driver tests: a private temporary directory, a clock the
// test moves by hand, and reading back what a back end wrote.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/core/driver_backend.h"

namespace kadenzo::drivers {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kadenzo-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Steady-clock stand-in: starts at an arbitrary non-zero time.
class FakeClock {
public:
    int64_t now() const { return now_ns_.load(); }
    void set(int64_t ns) { now_ns_ = ns; }
    Clock clock() {
        return [this] { return now(); };
    }

private:
    std::atomic<int64_t> now_ns_{7'000'000'000};
};

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kadenzo::drivers
