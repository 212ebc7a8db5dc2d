// The file dialogs' shared core: a box with a name field fed by typing and by
// the file selector, Cancel and an action button, and the one loop they run.
// A dialog lays out its box, draws and handles what it adds (option groups,
// pattern buttons), and carries out its action; the core waits for the
// name, reports a directory that cannot be read, shows a failure in the
// emptied name field, and closes the box.
#pragma once

#include <optional>
#include <string>

#include "model/document.h"
#include "toolkit/modal.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

// The buttons every file dialog has, in this order; its own ones follow.
inline constexpr int kFileField = 0;
inline constexpr int kFileCancel = 1;
inline constexpr int kFileAction = 2;

// How an action ended: carried out (the box closes with the page's redraw
// flags), failed (the name field is emptied and shows the text), or not tried
// (the dialog goes on). redraw: a message or question could not put back the
// screen under it, so the box is drawn again.
struct FileOutcome {
    enum { done, failed, stay } what = stay;
    int flags = 0;
    std::string failure;
    bool redraw = false;

    static FileOutcome carried_out(int flags) { return {done, flags, {}, false}; }
    static FileOutcome failing(std::string text, bool redraw = false) { return {failed, 0, std::move(text), redraw}; }
    static FileOutcome staying(bool redraw) { return {stay, 0, {}, redraw}; }
};

// Where a file dialog shows its parts.
struct FileSelectLook {
    const char* title;
    int label_x, label_y;        // where "Filename" is written
    int selector_x, selector_y;  // the selector's list, as fsel_open takes it
    const char* mask1;
    const char* mask2;
};

class FileSelectDialog {
public:
    FileSelectDialog(const FileSelectDialog&) = delete;
    FileSelectDialog& operator=(const FileSelectDialog&) = delete;

    // Draws the box over the page and runs it: the flags it closed with once
    // the action was carried out, nothing after Cancel, Escape or a quit.
    std::optional<int> run();

protected:
    FileSelectDialog(ui::ProgramToolkit& tk, FileName& name, const FileSelectLook& look)
        : tk_(tk), ctx_(tk.ctx), name_(name), look_(look) {}
    virtual ~FileSelectDialog() = default;

    // Opens the dbox with its buttons (kFileField, kFileCancel, kFileAction first).
    virtual void layout() = 0;
    // Draws what the dialog adds inside its box.
    virtual void draw_parts() {}
    // A key the name field did not take, or a click on another button.
    virtual void on_event(const ui::DialogEvent&) {}
    virtual FileOutcome act() = 0;
    // Shows message n: true when the box must be drawn again.
    virtual bool message(int n) = 0;

    // The whole box; the first time over a saved copy of the screen, later
    // over its own box.
    void draw(bool first);
    std::string name() const;
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    const gfx::Rect& field() const { return button(kFileField); }

    ui::ProgramToolkit& tk_;
    Context& ctx_;
    FileName& name_;

private:
    std::optional<int> carry_out();
    void report_drive_error();
    void close(int flags);

    const FileSelectLook look_;
};

// A left press in a box with the file selector: the selector takes it (a
// second click on the file picked is a click on confirm_button, -1 for none),
// or, once released, it is a click on the box's button under the pointer.
std::optional<ui::DialogEvent> selector_press(ui::ProgramToolkit& tk, int confirm_button);

}  // namespace kadenzo
