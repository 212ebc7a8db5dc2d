// The two dialogs of the toolkit demo, built in the modal dialog pattern.
#pragma once

#include <string>

#include "shell/program_toolkit.h"

namespace kadenzo::ui::demo {

struct SampleValues {
    bool accepted = false;
    int tempo = 120;
    int beats = 4;
    int feel = 0;  // 0 straight, 1 swing, 2 shuffle
    std::string name = "Groove";
};

// Value buttons (tempo, beats), an option group (feel), a text entry (name),
// a greyed button, colour swatches, "OK" and "Cancel".
SampleValues sample_dialog(ProgramToolkit& tk);

// "Save File" with the file selector on the current directory, a name typed
// or picked, ".kdz" added, and the question before replacing a file. The
// chosen name, or "" when cancelled.
std::string save_file_dialog(ProgramToolkit& tk);

}  // namespace kadenzo::ui::demo
