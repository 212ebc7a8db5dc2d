// Whole-file reading, and saving that never loses the old file: the bytes go
// into a temporary file beside the target, which replaces the target only
// once every byte is written and flushed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kadenzo {

// Reads at most max_bytes from the start of the file; false when it cannot
// be opened or read, or is not a regular file (a named pipe never blocks).
bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out);

// Writes the bytes under path through a temporary file in the same
// directory. On any failure the temporary file is removed, the old file (if
// any) is left as it was, and false is returned. A symbolic link is followed:
// the file it points at is replaced, through a temporary file beside that
// file. Only a regular file is replaced: a pipe, a device or a socket is
// refused, as is a file that may not be opened for writing and one with
// other names (hard links). A replaced file keeps its owner, group and
// permissions, or is not replaced. The
// temporary files that earlier saves of the same file left behind when their
// process was killed ("NAME.PID-N.tmp") are removed first.
bool write_file_replacing(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace kadenzo
