// Deleting and renaming files from the Files menus: two dialogs around the
// file selector that stay open for one file after another. They act only on
// a file the user picked in the listing of the directory shown, and a new
// name is a plain name in that same directory.
#pragma once

#include <string>

#include "shell/program_toolkit.h"

namespace kadenzo {

// The file-mask field takes at most 12 characters, a new name as many as
// the program's name buffers hold; a picked name is kept whole, however
// long the system allows it to be (the listing may show it cut).
inline constexpr int kFileSpecChars = 12;
inline constexpr int kNewNameChars = kFileNameSize - 1;
inline constexpr int kChosenFileSize = 256;

// "Delete Files from Disk" and "Rename Files on Disk". Both close with a
// restore-only request (0).
int delete_files_dialog(ui::ProgramToolkit& tk);
int rename_files_dialog(ui::ProgramToolkit& tk);

// "Do you want to delete" the file: 1 delete, 0 keep. lost is set when the
// screen under the box could not be put back (the dialog is drawn again).
int confirm_delete(ui::ProgramToolkit& tk, const std::string& name, bool& lost);
// Asks for the new name and renames; 1 renamed, 0 left. lost as above.
int rename_box(ui::ProgramToolkit& tk, const std::string& name, bool& lost);

// The file operations themselves, on the working directory. A name is
// refused unless it is a plain name (no path separator, not "." or "..");
// renaming never replaces an existing file. True when done.
bool plain_file_name(const std::string& name);
bool delete_file(const std::string& name);
bool rename_file(const std::string& from, const std::string& to);

}  // namespace kadenzo
