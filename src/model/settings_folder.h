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
    std::string message;        // one line for the terminal when something went wrong, else ""
    // The same for a box on the screen: what went wrong ("can't write to
    // the settings folder"), the folder it is about and why, printable.
    std::string trouble;
    std::string folder;
    std::string reason;
};

// True when `dir` holds kadenzo.sed or a ".drv" file (any case).
bool holds_driver_files(const std::filesystem::path& dir);

// The start directory when it holds driver files (a run directory, a
// folder the user set up by hand); else `config_home`/kadenzo, created and
// completed from `data_dir` at every start. Each file is copied beside its
// name and renamed into place, so a copy cut short (a full disk) is never
// left under the name, and a file already there is never replaced, except
// a copy an earlier start left cut short: a file that is the beginning of
// the data directory's own. What is added:
// - at every start, whatever of the driver files and kadenzo.ibk is
//   missing: the program needs them to sound, and a driver file the
//   interface page has installed comes back over its fresh copy when the
//   page opens;
// - while no driver is installed (no kadenzo.sed: the first set-up, or one
//   that did not finish), also defaults.kdz and the drum kits and then,
//   once every other file is in, the synthesizer as kadenzo.sed. Past that
//   the start document and the kits are the user's to delete (the program
//   starts without them), and kadenzo.sed is the user's choice of driver.
// An empty `config_home` means no per-user folder: the start directory. A
// per-user folder that cannot be created or written gives the message and
// the start directory (the data directory's driver is still found by the
// driver scan); a file that cannot be added gives the message, naming the
// file and the reason, and the folder serves as it is.
SettingsFolder choose_settings_folder(const std::filesystem::path& start_dir,
                                      const std::filesystem::path& config_home,
                                      const std::filesystem::path& data_dir);

// The base of the per-user folders: XDG_CONFIG_HOME when set and absolute,
// else HOME/.config; empty when neither is known.
std::filesystem::path config_home_from(const char* xdg_config_home, const char* home);

}  // namespace kadenzo
