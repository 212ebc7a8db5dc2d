// Files from outside the program, opened so that nothing can block or
// exhaust it: only regular files are read, never a named pipe or a device,
// and never more than the caller's bound. Files are replaced through a
// temporary file beside them, and only a regular file is ever replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kadenzo {

enum class ReadStatus { ok, cannot_open, not_regular, too_long, read_error };

// Reads at most max_bytes from the start of the regular file at path; a
// named pipe or device is not opened for long and not read. With
// whole_file, a file longer than max_bytes is refused (too_long) instead of
// cut. `out` is empty unless the result is ok.
ReadStatus read_regular_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                             bool whole_file = false);

// Opens the regular file at path for reading, without blocking: the
// descriptor, or -1 with `status` saying why.
int open_regular_file(const std::string& path, ReadStatus& status);

// Why a read failed, for a message: "No such file or directory", "not a
// regular file", ...
std::string read_status_reason(ReadStatus status, int saved_errno);

// A file that replaces `path` when commit() succeeds: the bytes go into a
// temporary file "NAME.PID-N.tmp" beside the target. Symbolic links are
// followed, so the file they lead to is replaced and the links stay. Only a
// regular file (or nothing yet) may be replaced, and only one that may be
// opened for writing: a pipe, a device, a socket or a directory is refused,
// and so is a link that loops. A replaced file keeps its owner, group and
// permissions (a save as root leaves another user's file theirs); when they
// cannot be kept the file is not replaced. A file with other names (hard
// links) is refused too: the rename would part it from them, and they would
// keep the old content. Temporary files left by saves of the same target
// whose process was killed are removed when the file is opened.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False, with error() saying why, when the target may not be replaced or
    // no temporary file can be made.
    bool open(const std::string& path);
    // For a file that must never replace one (commit() then acts as
    // commit_new with no other name): the temporary file goes beside the
    // name itself, and a link of that name is never followed.
    bool open_new(const std::string& path);
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    bool write(std::span<const uint8_t> bytes);
    // Flushes, closes and renames over the target; on failure the temporary
    // file is removed and the target is as it was. The target is checked
    // again first: one that has turned into something that may not be
    // replaced (a named pipe, say) is refused.
    bool commit();
    // The same for a file that must never replace one: when the target has
    // come into being meanwhile (the user made a file of that name), the
    // bytes go under the name `next_name` gives instead, asked again while
    // names are taken; an empty name gives up (false, "File exists").
    // target() says where they went.
    bool commit_new(const std::function<std::string()>& next_name);
    const std::string& target() const { return target_; }
    // Removes the temporary file; the target stays as it was.
    void discard();
    // The reason of the last failure ("not a regular file", strerror text).
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);

    int fd_ = -1;
    bool new_only_ = false;  // opened by open_new
    std::string target_;
    std::string temp_path_;
    std::string error_;
};

// The whole bytes through a ReplacingFile; false when any step failed.
bool replace_file_bytes(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace kadenzo
