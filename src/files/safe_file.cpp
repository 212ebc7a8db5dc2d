// Reading and replacing files with POSIX calls, every result checked.
#include "files/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace kadenzo {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

bool write_all(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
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
    return false;
}

// A file that exists is replaced only where opening it for writing would be
// allowed: the rename would otherwise overwrite a read-only file, or one of
// another user, through the directory's permission alone.
bool may_replace(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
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

}  // namespace

bool read_file_bytes(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
    out.clear();
    // Not blocking on a named pipe or device: only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.resize(max_bytes);
    size_t done = 0;
    bool ok = true;
    while (done < max_bytes) {
        const ssize_t n = ::read(fd, out.data() + done, max_bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(ok ? done : 0);
    return ok;
}

bool write_file_replacing(const std::string& path, std::span<const uint8_t> bytes) {
    // A link stays a link: the file it points at is the one replaced.
    std::string target;
    if (!resolve_links(path, target) || !may_replace(target)) return false;
    remove_leftovers(target);
    std::string temp_path;
    const int fd = create_temporary(target, temp_path);
    if (fd < 0) return false;
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp_path.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp_path.c_str());
    return ok;
}

}  // namespace kadenzo
