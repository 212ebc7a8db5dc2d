// The notepad, page 3: 25 lines of up to 83 characters of free text kept
// with the document, edited in place with the keys and a click that places
// the cursor, saved with the document or as a text file of its own.
#pragma once

#include "pages/notepad_text.h"
#include "pattern/pattern_page.h"
#include "playback/playback.h"
#include "ui/toolkit.h"

namespace kadenzo::pages {

class NotepadPage {
public:
    NotepadPage(ui::Toolkit& tk, Playback& pb, pattern::PageServices services);
    NotepadPage(const NotepadPage&) = delete;
    NotepadPage& operator=(const NotepadPage&) = delete;

    // Builds the page with the cursor at the top and runs it until the user
    // goes to another page; the next page number. Quitting never returns.
    int run();
    // One pass of the page loop: the next page number, or -1 to stay.
    int step();
    // With a rectangle: erased, and what it meets drawn again; always all 25
    // lines. Flags are not used by this page.
    void redraw(const gfx::Rect* rect, int flags);

    const NoteCursor& cursor() const { return cursor_; }

private:
    // --- Drawing (notepad_draw.cpp) ---
    void draw_line(int line);  // with the cursor taken off and put back
    void draw_lines(int first);
    void show_cursor();
    void hide_cursor();
    void place_cursor(const NoteCursor& c);

    // --- Mouse (notepad_mouse.cpp) ---
    int on_mouse(int buttons);

    // --- Keys and menus (notepad_commands.cpp) ---
    int on_key(int code, bool extended);
    int on_menu(int menu, int item);
    void save_text();
    void quit();

    Context& ctx() { return tk_.ctx; }
    NotepadText& text() { return tk_.ctx.notepad; }

    ui::Toolkit& tk_;
    Playback& pb_;
    pattern::PageServices services_;
    NoteCursor cursor_;
    bool cursor_shown_ = false;
    gfx::Rect cursor_drawn_;  // where the shown cursor is inverted
};

}  // namespace kadenzo::pages
