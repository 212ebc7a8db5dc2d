// Undo and redo on the editing pages (pattern, score, librarian, notepad):
// Ctrl+Z takes the last change back, Ctrl+Y or Ctrl+Shift+Z makes it again.
#pragma once

#include "pages/base/page_services.h"
#include "shell/page.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

struct Playback;

inline constexpr int kUndoKeyCode = 26;  // Ctrl+Z
inline constexpr int kRedoKeyCode = 25;  // Ctrl+Y, and Ctrl+Shift+Z

// True when the key is undo or redo; it has then been carried out (the
// document restored, the colours, menus, ports and clock following it) and
// the caller redraws its whole page.
bool undo_key(ui::ProgramToolkit& tk, Playback& pb, const PageServices& services, int code, bool extended);

// After a key or mouse press the page handled, and when a page starts:
// the change it made becomes one step. typing joins a run of typed keys.
void note_action(ui::ProgramToolkit& tk, Playback& pb, const PageServices& services, bool typing = false);

// A page that edits the document: undo and redo keys are taken before the
// page sees a key, and its opening and every key or press it handled become
// undo steps.
class EditingPage : public ui::Page {
public:
    EditingPage(ui::ProgramToolkit& tk, PageId id, Playback& pb, PageServices services);

protected:
    // After an undo or a redo: the whole page drawn again.
    virtual void after_undo() = 0;

    // The Files menu of the pattern and score pages. Playback stops first.
    // A load asks before unsaved work is lost; the document it loads brings
    // its own colours and settings: the toolkit's colours and the menu bar's
    // marks follow it (as the file dialog has set them up) and the whole
    // page is drawn.
    ui::NextPage load_document();
    // file_command of another kind (FILE_LOAD_SCORE, FILE_SAVE_DOCUMENT, ...).
    ui::NextPage file_dialog(int kind);

    Playback& pb_;
    PageServices services_;

private:
    bool take_key(int code, bool extended) final;
    void after_input(bool typing) final;
};

}  // namespace kadenzo
