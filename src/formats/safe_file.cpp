// The files layer's reading and saving, on the program's one way of opening
// outside files and of replacing a file.
#include "formats/safe_file.h"

#include "base/file_access.h"

namespace kadenzo {

bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
    return read_regular_file(path, max_bytes, out) == ReadStatus::ok;
}

bool write_file_replacing(const std::string& path, std::span<const uint8_t> bytes) {
    return replace_file_bytes(path, bytes);
}

}  // namespace kadenzo
