// What a page needs from the program around it: asking before work is lost,
// quitting, answering a closed window, and the services of the file dialogs.
#pragma once

#include <functional>
#include <string_view>

#include "dialogs/files/file_dialog.h"
#include "formats/undo_history.h"

namespace kadenzo {

struct PageServices {
    // "Your Work Has Changed!" with the label as third button; 1 = go on.
    std::function<int(std::string_view label)> ask_save_work;
    // Alt-Q: ask, then quit.
    std::function<void()> quit_command;
    // The window was closed or the input ended.
    std::function<void()> answer_quit_request;
    // What the file dialogs need (port reconfiguration, kit and MIDI loaders).
    FileDialogServices files;
    // Undo and redo of the document; none in a page built on its own.
    UndoHistory* undo = nullptr;
};

}  // namespace kadenzo
