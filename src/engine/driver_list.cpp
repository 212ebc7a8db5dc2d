// The driver list of the interface page: scanning the start-up directory,
// the rules of the setting cells, and renaming and rewriting driver files.
#include "engine/driver_list.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kadenzo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LIST_EXTENSION = "drv";
// The IRQ and base port of each serial port, COM 1..4.
constexpr uint8_t COM_IRQ[4] = {4, 3, 4, 3};
constexpr uint16_t COM_BASE[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

template <std::size_t N>
void put_name(std::array<char, N>& slot, std::string_view name) {
    slot.fill('\0');
    std::copy_n(name.begin(), std::min(name.size(), N - 1), slot.begin());
}

uint16_t header_id(std::span<const uint8_t> bytes) {
    const std::size_t at = driver_header_offset::driver_id;
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void clear_list(Context& ctx, DriverList& list) {
    list.count = 0;
    list.selected = -1;
    list.installed.clear();
    for (auto& name : ctx.drv.dos_fname) name.fill('\0');
    for (auto& name : ctx.drv.orig_fname) name.fill('\0');
    for (auto& header : ctx.drv.header) header.fill(0);
}

std::string number_text(int value) { return std::to_string(value); }

bool rename_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Another program on the same settings folder renames the same files: each
// sequence of renames is done under a lock on the folder itself (flock on
// the directory, so no lock file is left behind), and neither program
// renames over a file the other has just put in place.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);  // held for a few renames only
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // which releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// The installed driver's file gets its home name back, with the lock held.
std::string restore_home_name_locked(const fs::path& dir);

// True when nothing is installed as "kadenzo.sed" (any driver there, put
// there by another program, first gets its home name back), so a rename
// onto that name replaces no file.
bool free_installed_name(const fs::path& dir) {
    std::error_code ec;
    const fs::path installed = dir / INSTALLED_DRIVER_FILE;
    if (fs::symlink_status(installed, ec).type() == fs::file_type::not_found) return true;
    restore_home_name_locked(dir);
    return fs::symlink_status(installed, ec).type() == fs::file_type::not_found;
}

// The driver id in the header of the file at path, 0 when it is no driver file.
uint16_t file_driver_id(const fs::path& path) {
    const auto start = read_file_start(path, DRIVER_HEADER_SIZE);
    if (!start || start->size() < DRIVER_HEADER_SIZE || !std::equal(start->begin(), start->begin() + 4, "SEDR"))
        return 0;
    return header_id(*start);
}

}  // namespace

std::optional<std::string> home_file_name(const DriverHeader& header) {
    const std::string name = fixed_text(header.home_name);
    if (name.empty()) return std::nullopt;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7F) return std::nullopt;
    }
    return name + DRIVER_FILE_EXTENSION;
}

namespace {

std::string restore_home_name_locked(const fs::path& dir) {
    const fs::path installed = dir / INSTALLED_DRIVER_FILE;
    std::error_code ec;
    if (!fs::is_regular_file(installed, ec)) return {};
    // Without a whole header there is no home name to give it back.
    const auto bytes = read_file_start(installed, DRIVER_HEADER_SIZE);
    if (!bytes || bytes->size() < DRIVER_HEADER_SIZE || !std::equal(bytes->begin(), bytes->begin() + 4, "SEDR"))
        return {};
    const DriverHeader header = decode_driver_header(std::span<const uint8_t>(*bytes).first<DRIVER_HEADER_SIZE>());
    const auto home = home_file_name(header);
    if (!home) return {};
    // A file of the home name is replaced only when it is an older copy of
    // the same driver: another driver's file is never lost.
    std::error_code exists_ec;
    if (fs::exists(dir / *home, exists_ec) && file_driver_id(dir / *home) != header.driver_id) return {};
    if (!rename_file(installed, dir / *home)) return {};
    return *home;
}

}  // namespace

std::string restore_home_name(const fs::path& dir) {
    const FolderLock lock(dir);
    return restore_home_name_locked(dir);
}

bool list_driver_file(Context& ctx, DriverList& list, std::string_view file_name,
                      std::span<const uint8_t> file_start) {
    if (list.count >= kDriverSlots || file_start.size() < DRIVER_HEADER_SIZE) return false;
    if (!std::equal(file_start.begin(), file_start.begin() + 4, "SEDR")) return false;
    const uint16_t id = header_id(file_start);
    for (int i = 0; i < list.count; ++i) {
        if (header_id(ctx.drv.header[i]) == id) return false;
    }
    const DriverHeader header = decode_driver_header(file_start.first<DRIVER_HEADER_SIZE>());
    const auto home = home_file_name(header);
    if (!home) return false;

    const int row = list.count++;
    put_name(ctx.drv.dos_fname[row], file_name);
    put_name(ctx.drv.orig_fname[row], *home);
    std::copy_n(file_start.begin(), DRIVER_HEADER_SIZE, ctx.drv.header[row].begin());
    if (!list.installed.empty() && same_text_any_case(*home, list.installed)) list.selected = row;
    return true;
}

void scan_driver_list(Context& ctx, DriverList& list, const fs::path& dir) {
    clear_list(ctx, list);
    list.installed = restore_home_name(dir);
    std::vector<std::string> names = files_with_extension(dir, LIST_EXTENSION);
    if (names.size() > kDriverSlots) names.resize(kDriverSlots);
    for (const std::string& name : names) {
        const auto bytes = read_file_start(dir / name, DRIVER_HEADER_SIZE);
        if (bytes) list_driver_file(ctx, list, name, *bytes);
    }
}

DriverHeader listed_header(const Context& ctx, int row) {
    return decode_driver_header(std::span<const uint8_t, DRIVER_HEADER_SIZE>(ctx.drv.header[row]));
}

void store_listed_header(Context& ctx, int row, const DriverHeader& header) {
    const auto bytes = encode_driver_header(header);
    std::copy(bytes.begin(), bytes.end(), ctx.drv.header[row].begin());
}

std::string listed_home_name(const Context& ctx, int row) { return fixed_text(ctx.drv.orig_fname[row]); }

bool home_file_holds_row(const Context& ctx, int row, const fs::path& dir) {
    const fs::path path = dir / listed_home_name(ctx, row);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const auto start = read_file_start(path, DRIVER_HEADER_SIZE);
    return start && start->size() == DRIVER_HEADER_SIZE && std::equal(start->begin(), start->begin() + 4, "SEDR") &&
           header_id(*start) == header_id(ctx.drv.header[row]);
}

std::string irq_text(const DriverHeader& h) { return h.irq == NO_IRQ ? "" : number_text(h.irq); }

std::string base_port_text(const DriverHeader& h) {
    if (h.base_port == NO_BASE_PORT) return "";
    char text[8];
    std::snprintf(text, sizeof text, "%x", h.base_port);
    return text;
}

std::string com_port_text(const DriverHeader& h) {
    return h.com_port == NO_PORT_NUMBER ? "" : number_text(h.com_port);
}

std::string lpt_port_text(const DriverHeader& h) {
    return h.lpt_port == NO_PORT_NUMBER ? "" : number_text(h.lpt_port);
}

std::optional<uint16_t> parse_base_port(std::string_view text) {
    // Three digits at most: the cell holds no more, and 0xFFF fits the field.
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u >= '0' && u <= '9') value = value * 16 + static_cast<unsigned>(u - '0');
        else if (u >= 'A' && u <= 'F') value = value * 16 + static_cast<unsigned>(u - 'A' + 10);
        else return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

void set_com_port(DriverHeader& h, int com) {
    com = std::clamp(com, 1, 4);
    h.com_port = static_cast<uint8_t>(com);
    h.irq = COM_IRQ[com - 1];
    h.base_port = COM_BASE[com - 1];
}

bool is_synth_special(const DriverHeader& h) { return h.synth_kind == 1; }

bool has_special(const DriverHeader& h) {
    return is_synth_special(h) || h.driver_id == 5 || h.driver_id == 6;
}

std::vector<std::string> write_back_headers(const Context& ctx, const DriverList& list,
                                            const fs::path& dir) {
    std::vector<std::string> failed;
    for (int row = 0; row < list.count; ++row) {
        // No file under its home name, or one of another driver: nothing to write.
        if (!home_file_holds_row(ctx, row, dir)) continue;
        const std::string home = listed_home_name(ctx, row);
        const fs::path path = dir / home;
        // A header that is on disk already needs no write.
        const auto start = read_file_start(path, DRIVER_HEADER_SIZE);
        if (start && std::equal(start->begin(), start->end(), ctx.drv.header[row].begin(), ctx.drv.header[row].end()))
            continue;
        if (!write_driver_header(path, listed_header(ctx, row))) failed.push_back(home);
    }
    return failed;
}

bool install_listed_driver(const Context& ctx, const DriverList& list, const fs::path& dir) {
    if (list.selected < 0 || list.selected >= list.count) return false;
    const FolderLock lock(dir);
    if (!home_file_holds_row(ctx, list.selected, dir) || !free_installed_name(dir)) return false;
    return rename_file(dir / listed_home_name(ctx, list.selected), dir / INSTALLED_DRIVER_FILE);
}

bool uninstall_listed_driver(const Context& ctx, const DriverList& list, const fs::path& dir) {
    if (list.selected < 0 || list.selected >= list.count) return false;
    const FolderLock lock(dir);
    // Only this page's own install is undone: another program's stays.
    if (file_driver_id(dir / INSTALLED_DRIVER_FILE) != header_id(ctx.drv.header[list.selected])) return false;
    return rename_file(dir / INSTALLED_DRIVER_FILE, dir / listed_home_name(ctx, list.selected));
}

bool reinstall_driver(const DriverList& list, const fs::path& dir) {
    if (list.installed.empty()) return false;
    const FolderLock lock(dir);
    if (!free_installed_name(dir)) return false;
    return rename_file(dir / list.installed, dir / INSTALLED_DRIVER_FILE);
}

bool keep_installed_driver(const DriverList& list, const fs::path& dir) {
    if (list.installed.empty()) return false;
    const FolderLock lock(dir);
    if (!free_installed_name(dir)) return false;
    std::error_code ec;
    return fs::copy_file(dir / list.installed, dir / INSTALLED_DRIVER_FILE, ec);
}

}  // namespace kadenzo
