// Choosing, creating and seeding the settings folder.
#include "core/settings_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace kadenzo {

namespace fs = std::filesystem;

namespace {

// These names are compared with file names that have been lower-cased, so they must stay in lower
// case to match at all.
constexpr const char* kInstalledDriver = "kadenzo.sed";
constexpr const char* kBankFile = "kadenzo.ibk";
constexpr const char* kSynthDriver = "synth.drv";
constexpr const char* kDefaultDocument = "defaults.kdz";

// The cast to unsigned char keeps a byte above 0x7F from reaching tolower as a negative value.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_driver_name(const fs::path& name) {
    const std::string n = lower(name.filename().string());
    // The size test keeps a file named only ".drv" from counting, so "SYNTH.DRV" counts but ".DRV"
    // does not.
    return n == kInstalledDriver || (n.size() > 4 && n.ends_with(".drv"));
}

// A filesystem call reports through ec, while access() reports through errno; an empty ec falls
// back to errno.
std::string reason(const std::error_code& ec) { return ec ? ec.message() : std::strerror(errno); }

// Copies one file unless the target exists: a seed never overwrites.
bool seed_file(const fs::path& from, const fs::path& to, std::error_code& ec) {
    // An existing target counts as seeded, so a file the user has edited is kept.
    if (fs::exists(to, ec)) return true;
    return fs::copy_file(from, to, ec);
}

// The strict ">" keeps a name that is only the extension, such as ".kit", from matching.
bool has_extension(const std::string& lower_name, std::string_view extension) {
    return lower_name.size() > extension.size() && lower_name.ends_with(extension);
}

// The driver files, the bank, the drum kits and the default document from
// the data directory, and the synthesizer (or the data directory's own
// choice) as kadenzo.sed.
bool seed(const fs::path& folder, const fs::path& data_dir, std::string& why) {
    std::error_code ec;
    std::vector<fs::path> files;
    // Any error ends the listing early, whether opening the directory, stepping on, or checking an
    // entry, and what was found until then is still seeded.
    for (fs::directory_iterator it(data_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string n = lower(it->path().filename().string());
        const bool wanted = has_extension(n, ".drv") || has_extension(n, ".kit") || n == kDefaultDocument;
        if (wanted && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // The bank is taken by its exact name, since the listing above only picks names by extension.
    if (fs::is_regular_file(data_dir / kBankFile, ec)) files.push_back(data_dir / kBankFile);
    for (const fs::path& from : files) {
        // Copying stops at the first failure, and files already copied stay; the caller learns of
        // it through `why`.
        if (!seed_file(from, folder / from.filename(), ec)) return why = reason(ec), false;
    }
    fs::path sed = data_dir / kSynthDriver;
    // synth.drv is preferred; the data directory's own kadenzo.sed is the fallback. A data
    // directory with neither is not an error.
    if (!fs::is_regular_file(sed, ec)) sed = data_dir / kInstalledDriver;
    if (fs::is_regular_file(sed, ec) && !seed_file(sed, folder / kInstalledDriver, ec)) return why = reason(ec), false;
    return true;
}

}  // namespace

bool holds_driver_files(const fs::path& dir) {
    std::error_code ec;
    // An unreadable or missing directory counts as holding no driver files.
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (is_driver_name(it->path()) && it->is_regular_file(ec)) return true;
    }
    return false;
}

SettingsFolder choose_settings_folder(const fs::path& start_dir, const fs::path& config_home,
                                      const fs::path& data_dir) {
    // An empty config_home, or a start directory already set up, gives the start directory with no
    // message.
    if (config_home.empty() || holds_driver_files(start_dir)) return {start_dir, ""};
    const fs::path folder = config_home / "kadenzo";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return {start_dir, "kadenzo: can't create the settings folder " + folder.string() + ": " + reason(ec)};
    std::string why;
    // The folder is seeded only while it holds no driver files, so a folder the user has already
    // filled is never seeded again.
    if (::access(folder.c_str(), W_OK) != 0) why = std::strerror(errno);
    else if (!holds_driver_files(folder) && !data_dir.empty()) seed(folder, data_dir, why);
    if (!why.empty())
        return {start_dir, "kadenzo: can't write to the settings folder " + folder.string() + ": " + why};
    return {folder, ""};
}

// For example, an XDG value of "cfg" with HOME "/h" gives "/h/.config"; with both unset the result
// is empty and the start directory is used.
fs::path config_home_from(const char* xdg_config_home, const char* home) {
    // An XDG variable that is not absolute is to be ignored.
    if (xdg_config_home && xdg_config_home[0] == '/') return xdg_config_home;
    if (home && home[0] == '/') return fs::path(home) / ".config";
    return {};
}

}  // namespace kadenzo
