// The notepad, page 3: 25 lines of up to 83 characters of free text kept
// with the document, edited in place with the keys and a click that places
// the cursor, saved with the document or as a text file of its own.
#pragma once

#include <span>

#include "pages/base/editing_page.h"
#include "pages/notepad/notepad_text.h"
#include "pages/base/page_services.h"
#include "engine/playback.h"
#include "shell/commands.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pages {

class NotepadPage final : public EditingPage {
public:
    NotepadPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services);

    // With a rectangle: erased, and what it meets drawn again; always all 25
    // lines. Flags are not used by this page.
    void redraw(const gfx::Rect* rect, int flags) override;

    const NoteCursor& cursor() const { return cursor_; }

    // Every entry of the page's menu bar and every Alt key, one row each.
    static std::span<const ui::Command<NotepadPage>> commands();

private:
    // --- The loop (notepad_page.cpp) ---
    // Builds the page with the cursor at the top.
    void open() override;
    // Keys that type (characters, Backspace, Enter) join one undo step
    // until a pause; a cursor key or a click ends the run.
    bool typing_key(int code, bool extended) const override;
    void after_undo() override;

    // --- Drawing (notepad_draw.cpp) ---
    void draw_line(int line);  // with the cursor taken off and put back
    void draw_lines(int first);
    void show_cursor();
    void hide_cursor();
    void place_cursor(const NoteCursor& c);

    // --- Mouse (notepad_mouse.cpp) ---
    ui::NextPage on_mouse(int buttons) override;

    // --- Keys and menus (notepad_commands.cpp) ---
    ui::NextPage on_key(int code, bool extended) override;
    void save_text();
    void quit();
    ui::NextPage go_to_page(PageId page);

    Context& ctx() { return tk_.ctx; }
    NotepadText& text() { return tk_.ctx.notepad; }

    NoteCursor cursor_;
    bool cursor_shown_ = false;
    gfx::Rect cursor_drawn_;  // where the shown cursor is inverted
};

}  // namespace kadenzo::pages
