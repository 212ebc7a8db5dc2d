// file_command: the one dialog of the file menus, which loads and saves
// documents, score files and the notepad text, lists the patterns of another
// document, and picks drum-kit and MIDI files for the loaders of their pages.
#pragma once

#include <functional>
#include <string>

#include "model/context.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// The kinds of file_command (there is no kind 5).
inline constexpr int FILE_LOAD_DOCUMENT = 0;
inline constexpr int FILE_SAVE_DOCUMENT = 1;
inline constexpr int FILE_LOAD_SCORE = 2;
inline constexpr int FILE_SAVE_SCORE = 3;
inline constexpr int FILE_VIEW_PATTERNS = 4;
inline constexpr int FILE_SAVE_NOTEPAD = 6;
inline constexpr int FILE_LOAD_KIT = 7;
inline constexpr int FILE_SELECT_MIDI = 8;
// The score (score page) or bars of the current pattern (pattern page) as a
// WAV file, through the services' renderer.
inline constexpr int FILE_SAVE_AUDIO = 9;

// What a render for "Save Audio File..." came to.
struct AudioSaveResult {
    enum class Outcome { written, failed, cancelled };
    Outcome outcome = Outcome::failed;
    std::string error;  // for failed: what went wrong, for the name field
};

// What the dialog needs from the layers above the files: each may be left
// empty until the layer exists (a missing loader reads as a file that cannot
// be read).
struct FileDialogServices {
    // After a document load: drop the port settings the interface lacks.
    std::function<void(Context&)> reconfigure_ports;
    // The kit loader on the kit file name: 0 loaded, -1 the file cannot be
    // opened, n > 0 kit line n could not be read. target -1 is the DrumKit.
    std::function<int(Context&, int target)> kit_load;
    // Opens and lists the MIDI file name: 0 opened, 1 not.
    std::function<int(Context&)> smf_open;
    // Renders into the audio file name; the renderer says where the file
    // went. A cancelled render leaves the dialog open, as it was.
    std::function<AudioSaveResult(Context&)> save_audio;
};

// Runs the dialog of the given kind: 1 when its action was carried out, 0
// when the user cancelled (or the kind does not exist).
int file_command(ui::ProgramToolkit& tk, int kind, const FileDialogServices& services = {});

}  // namespace kadenzo
