// Reading and replacing files with POSIX calls, every result checked.
#include "base/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace kadenzo {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kHardLinks = "the file has other names (hard links), which would keep the old content";
constexpr const char* kOwnerLost = "can't keep the file's owner and group: ";
constexpr const char* kModeLost = "can't keep the file's permissions: ";

bool write_all(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a name stands for: symbolic links followed to their end, also
// when the last one points at a file that does not exist yet. False for a
// loop or a link that cannot be read.
bool resolve_links(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n < 0) return errno == EINVAL || errno == ENOENT;  // not a link, or nothing there yet
        if (n == 0 || static_cast<size_t>(n) == sizeof link) return false;
        const std::string next(link, static_cast<size_t>(n));
        if (next[0] == '/' || target.find('/') == std::string::npos)
            target = next;
        else
            target = directory_of(target) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

// Only a regular file with one name is replaced, and only where opening it
// for writing would be allowed: the rename would otherwise overwrite a
// read-only file, or one of another user, through the directory's permission
// alone, and the file's other names would keep the old content. Nothing
// there yet may be created (`found` is then all zero).
bool may_replace(const std::string& target, std::string& why, struct stat& found) {
    found = {};
    if (::stat(target.c_str(), &found) != 0) {
        found = {};
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(found.st_mode)) {
        why = S_ISDIR(found.st_mode) ? std::strerror(EISDIR) : kNotRegular;
        return false;
    }
    if (found.st_nlink > 1) {
        why = kHardLinks;
        return false;
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return true;
    why = std::strerror(errno);
    return false;
}

// The new file takes the owner, group and mode of the one it replaces (a
// file replaced by root stays its owner's). False with `why` when they
// cannot be kept: the file would change hands.
bool keep_identity(int fd, const struct stat& target, std::string& why) {
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
        why = std::strerror(errno);
        return false;
    }
    const bool other_hands = own.st_uid != target.st_uid || own.st_gid != target.st_gid;
    if (other_hands && ::fchown(fd, target.st_uid, target.st_gid) != 0) {
        why = std::string(kOwnerLost) + std::strerror(errno);
        return false;
    }
    // After the owner: a change of owner clears the set-user-id bits.
    if (((own.st_mode ^ target.st_mode) & 07777) != 0 || other_hands) {
        if (::fchmod(fd, target.st_mode & 07777) != 0) {
            why = std::string(kModeLost) + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// The process id in a temporary file's name "BASE.PID-N.tmp", or 0 when the
// name is not one of the temporary files of `base`.
pid_t temporary_owner(std::string_view entry, std::string_view base) {
    if (entry.size() <= base.size() + 1 || entry.substr(0, base.size()) != base || entry[base.size()] != '.')
        return 0;
    std::string_view rest = entry.substr(base.size() + 1);
    auto take_digits = [&rest](long long& value) {
        size_t n = 0;
        value = 0;
        while (n < rest.size() && n < 10 && rest[n] >= '0' && rest[n] <= '9') value = value * 10 + (rest[n++] - '0');
        rest.remove_prefix(n);
        return n > 0;
    };
    long long pid = 0;
    long long attempt = 0;
    if (!take_digits(pid) || rest.empty() || rest[0] != '-') return 0;
    rest.remove_prefix(1);
    if (!take_digits(attempt) || rest != ".tmp" || pid <= 0 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

// Temporary files that a save killed half-way left beside the target. A file
// of a process that still runs may belong to its save in progress: it stays.
void remove_leftovers(const std::string& target) {
    const std::string base = base_of(target);
    DIR* dir = ::opendir(directory_of(target).c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporary_owner(entry->d_name, base);
        if (owner == 0) continue;
        if (owner != ::getpid() && !(::kill(owner, 0) != 0 && errno == ESRCH)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a new file beside path that nobody else uses; -1 when the
// directory cannot take one.
int create_temporary(const std::string& path, std::string& temp_path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Opens without blocking (a named pipe with no writer, a terminal) and
// keeps the descriptor only for a regular file.
ReadStatus open_regular(const std::string& path, int& fd) {
    fd = -1;
    struct stat st {};
    // A device is not even opened: opening some has effects of its own.
    if (::stat(path.c_str(), &st) != 0) return ReadStatus::cannot_open;
    if (!S_ISREG(st.st_mode)) return errno = EINVAL, ReadStatus::not_regular;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ReadStatus::cannot_open;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return ReadStatus::not_regular;
    }
    return ReadStatus::ok;
}

}  // namespace

int open_regular_file(const std::string& path, ReadStatus& status) {
    int fd = -1;
    status = open_regular(path, fd);
    return fd;
}

ReadStatus read_regular_file(const std::string& path, std::size_t max_bytes, std::vector<uint8_t>& out,
                             bool whole_file) {
    out.clear();
    int fd = -1;
    if (const ReadStatus opened = open_regular(path, fd); opened != ReadStatus::ok) return opened;
    // One byte more than allowed tells a file that is too long.
    const std::size_t limit = whole_file ? max_bytes + 1 : max_bytes;
    out.resize(limit);
    size_t done = 0;
    ReadStatus status = ReadStatus::ok;
    while (done < limit) {
        const ssize_t n = ::read(fd, out.data() + done, limit - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = ReadStatus::read_error;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const int saved = errno;
    ::close(fd);
    if (status == ReadStatus::ok && done > max_bytes) status = ReadStatus::too_long;
    out.resize(status == ReadStatus::ok ? done : 0);
    errno = saved;
    return status;
}

std::string read_status_reason(ReadStatus status, int saved_errno) {
    switch (status) {
    case ReadStatus::ok: return {};
    case ReadStatus::not_regular: return kNotRegular;
    case ReadStatus::too_long: return "the file is too long";
    default: return std::strerror(saved_errno);
    }
}

bool ReplacingFile::fail(const std::string& why) {
    error_ = why;
    return false;
}

bool ReplacingFile::open(const std::string& path) {
    discard();
    error_.clear();
    new_only_ = false;
    // A link stays a link: the file it points at is the one replaced.
    if (!resolve_links(path, target_)) return fail(std::strerror(errno));
    std::string why;
    struct stat found {};
    if (!may_replace(target_, why, found)) return fail(why);
    remove_leftovers(target_);
    fd_ = create_temporary(target_, temp_path_);
    if (fd_ < 0) return fail(std::strerror(errno));
    if (found.st_mode != 0 && !keep_identity(fd_, found, why)) {
        discard();
        return fail(why);
    }
    return true;
}

bool ReplacingFile::open_new(const std::string& path) {
    discard();
    error_.clear();
    new_only_ = true;
    // The name itself, never where a link of that name leads.
    target_ = path;
    remove_leftovers(target_);
    fd_ = create_temporary(target_, temp_path_);
    return fd_ >= 0 || fail(std::strerror(errno));
}

bool ReplacingFile::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) return fail(std::strerror(EBADF));
    return write_all(fd_, bytes) || fail(std::strerror(errno));
}

namespace {

// Flushes and closes a finished temporary file (fd becomes -1); false with
// `error` saying why when either step failed.
bool sync_and_close(int& fd, std::string& error) {
    bool ok = ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

}  // namespace

bool ReplacingFile::commit() {
    if (fd_ < 0) return fail(std::strerror(EBADF));
    if (new_only_) return commit_new([] { return std::string(); });
    // The target may have turned into something else while the file was
    // written, or changed hands: checked before the flush, which may take a
    // while, and once more just before the rename.
    std::string why;
    struct stat found {};
    bool ok = may_replace(target_, why, found) && (found.st_mode == 0 || keep_identity(fd_, found, why));
    if (!ok) {
        discard();
        return fail(why);
    }
    ok = sync_and_close(fd_, error_);
    if (ok && !may_replace(target_, why, found)) ok = fail(why);
    if (ok && ::rename(temp_path_.c_str(), target_.c_str()) != 0) ok = fail(std::strerror(errno));
    if (!ok) ::unlink(temp_path_.c_str());
    return ok;
}

bool ReplacingFile::commit_new(const std::function<std::string()>& next_name) {
    if (fd_ < 0) return fail(std::strerror(EBADF));
    bool ok = sync_and_close(fd_, error_);
    while (ok && ::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EEXIST) {
            ok = fail(std::strerror(errno));
        } else if (std::string next = next_name(); next.empty()) {
            ok = fail(std::strerror(EEXIST));
        } else {
            target_ = std::move(next);
        }
    }
    if (!ok) ::unlink(temp_path_.c_str());
    return ok;
}

void ReplacingFile::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_path_.c_str());
}

bool replace_file_bytes(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    ReplacingFile file;
    const bool ok = file.open(path) && file.write(bytes) && file.commit();
    if (!ok && error) *error = file.error();
    return ok;
}

}  // namespace kadenzo
