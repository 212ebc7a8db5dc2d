// The settings folder: where the installed driver kadenzo.sed, the driver
// files, kadenzo.ibk, kadenzo.ini and debug.kdz live, and which the interface
// page scans. Chosen once at start-up; documents and other user files stay
// relative to the current directory.
#pragma once

#include <filesystem>
#include <string>

namespace kadenzo {

struct SettingsFolder {
    std::filesystem::path dir;  // absolute; the start directory when nothing better exists
    std::string message;        // one line for the terminal when the folder is not usable, else ""
};

// True when `dir` holds kadenzo.sed or a ".drv" file (any case).
bool holds_driver_files(const std::filesystem::path& dir);

// The start directory when it holds driver files (a run directory, a
// folder the user set up by hand); else `config_home`/kadenzo, created and,
// while it holds no driver files, seeded from `data_dir` with the driver
// files, kadenzo.ibk, the synthesizer as kadenzo.sed, the drum kits and
// defaults.kdz; a file already there is never replaced. An empty
// `config_home` means no per-user folder: the start directory. A per-user
// folder that cannot be created or written gives the message and the start
// directory (the data directory's driver is still found by the driver scan).
SettingsFolder choose_settings_folder(const std::filesystem::path& start_dir,
                                      const std::filesystem::path& config_home,
                                      const std::filesystem::path& data_dir);

// The base of the per-user folders: XDG_CONFIG_HOME when set and absolute,
// else HOME/.config; empty when neither is known.
std::filesystem::path config_home_from(const char* xdg_config_home, const char* home);

}  // namespace kadenzo
