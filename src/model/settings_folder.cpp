// Choosing, creating and completing the settings folder.
#include "model/settings_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/file_access.h"
#include "base/outside_text.h"

namespace kadenzo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstalledDriver = "kadenzo.sed";
constexpr const char* kBankFile = "kadenzo.ibk";
constexpr const char* kSynthDriver = "synth.drv";
constexpr const char* kDefaultDocument = "defaults.kdz";
// More than any file the data directory gives (its documents are far smaller).
constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_driver_name(const fs::path& name) {
    const std::string n = lower(name.filename().string());
    return n == kInstalledDriver || (n.size() > 4 && n.ends_with(".drv"));
}

std::string reason(const std::error_code& ec) { return ec ? ec.message() : std::strerror(errno); }

bool has_extension(const std::string& lower_name, std::string_view extension) {
    return lower_name.size() > extension.size() && lower_name.ends_with(extension);
}

// What the data directory gives the settings folder.
struct DataFiles {
    std::vector<fs::path> needed;  // the driver files and the bank
    std::vector<fs::path> set_up;  // the start document and the drum kits
    fs::path driver;  // what becomes kadenzo.sed: the synthesizer, else the data directory's choice
};

DataFiles list_data_files(const fs::path& data_dir) {
    DataFiles files;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string n = lower(it->path().filename().string());
        if (!it->is_regular_file(ec)) continue;
        if (has_extension(n, ".drv")) files.needed.push_back(it->path());
        else if (has_extension(n, ".kit") || n == kDefaultDocument) files.set_up.push_back(it->path());
    }
    if (fs::is_regular_file(data_dir / kBankFile, ec)) files.needed.push_back(data_dir / kBankFile);
    files.driver = data_dir / kSynthDriver;
    if (!fs::is_regular_file(files.driver, ec)) files.driver = data_dir / kInstalledDriver;
    if (!fs::is_regular_file(files.driver, ec)) files.driver.clear();
    return files;
}

// True when `path` holds the beginning, and only the beginning, of `whole`:
// a copy an earlier start could not finish, never a file of the user's.
bool cut_short(const fs::path& path, const std::vector<uint8_t>& whole) {
    std::vector<uint8_t> mine;
    if (read_regular_file(path.string(), whole.size(), mine, true) != ReadStatus::ok) return false;
    return mine.size() < whole.size() && std::equal(mine.begin(), mine.end(), whole.begin());
}

// Puts the data file `from` into place as `to`, through a file beside it:
// added when the name is free (and `add` says so), put right when an earlier
// copy was cut short, else left alone. False with `why` (the name and the
// reason) when it failed.
bool add_file(const fs::path& from, const fs::path& to, bool add, std::string& why) {
    struct stat there {};
    const bool taken = ::lstat(to.c_str(), &there) == 0;
    if (!taken && errno != ENOENT) return why = to.filename().string() + ": " + std::strerror(errno), false;
    if (!taken && !add) return true;
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0) return why = "can't read " + from.string() + ": " + std::strerror(errno), false;
    if (taken && !(S_ISREG(there.st_mode) && there.st_size < source.st_size)) return true;
    // Read whole, with room for a file that grows meanwhile (a reading
    // buffer is as large as its bound).
    const auto bound = std::min<std::size_t>(static_cast<std::size_t>(source.st_size) + 4096, kMaxDataFileBytes);
    std::vector<uint8_t> bytes;
    const ReadStatus read = read_regular_file(from.string(), bound, bytes, true);
    if (read != ReadStatus::ok) return why = "can't read " + from.string() + ": " + read_status_reason(read, errno), false;
    if (taken && !cut_short(to, bytes)) return true;
    ReplacingFile file;
    bool gave_way = false;  // the user made a file of that name meanwhile: it stays
    const auto no_other_name = [&gave_way] { gave_way = true; return std::string(); };
    const bool opened = taken ? file.open(to.string()) : file.open_new(to.string());
    if (opened && file.write(bytes) && (taken ? file.commit() : file.commit_new(no_other_name))) return true;
    if (gave_way) return true;
    why = to.filename().string() + ": " + file.error();
    return false;
}

// The name of the installed driver in any case, as the driver scan reads it.
bool holds_installed_driver(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (lower(it->path().filename().string()) == kInstalledDriver) return true;
    }
    return false;
}

// The driver files and the bank the folder lacks; while no driver is
// installed also the start document and the kits, and then the driver,
// last, so that kadenzo.sed stands for a finished set-up. Copies cut short
// are put right whatever they are. Every file is tried; `why` names the
// first that failed.
bool complete(const fs::path& folder, const fs::path& data_dir, std::string& why) {
    const DataFiles files = list_data_files(data_dir);
    const bool setting_up = !holds_installed_driver(folder);
    bool ok = true;
    const auto put = [&](const fs::path& from, bool add, const char* as = nullptr) {
        std::string failed;
        if (add_file(from, folder / (as ? fs::path(as) : from.filename()), add, failed)) return;
        if (ok) why = failed;
        ok = false;
    };
    for (const fs::path& from : files.needed) put(from, true);
    for (const fs::path& from : files.set_up) put(from, setting_up);
    // An installed driver is the user's choice: only a copy cut short is put right.
    if (ok && !files.driver.empty()) put(files.driver, setting_up, kInstalledDriver);
    return ok;
}

SettingsFolder trouble(const fs::path& dir, const char* what, const fs::path& folder, const std::string& why) {
    SettingsFolder result{dir, "", what, printable(folder.string()), printable(why)};
    result.message = "kadenzo: " + result.trouble + " " + result.folder + ": " + result.reason;
    return result;
}

}  // namespace

bool holds_driver_files(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (is_driver_name(it->path()) && it->is_regular_file(ec)) return true;
    }
    return false;
}

SettingsFolder choose_settings_folder(const fs::path& start_dir, const fs::path& config_home,
                                      const fs::path& data_dir) {
    if (config_home.empty() || holds_driver_files(start_dir)) return {start_dir, "", "", "", ""};
    const fs::path folder = config_home / "kadenzo";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return trouble(start_dir, "can't create the settings folder", folder, reason(ec));
    if (::access(folder.c_str(), W_OK) != 0)
        return trouble(start_dir, "can't write to the settings folder", folder, std::strerror(errno));
    std::string why;
    if (!data_dir.empty() && !complete(folder, data_dir, why))
        return trouble(folder, "can't complete the settings folder", folder, why);
    return {folder, "", "", "", ""};
}

fs::path config_home_from(const char* xdg_config_home, const char* home) {
    // An XDG variable that is not absolute is to be ignored.
    if (xdg_config_home && xdg_config_home[0] == '/') return xdg_config_home;
    if (home && home[0] == '/') return fs::path(home) / ".config";
    return {};
}

}  // namespace kadenzo
