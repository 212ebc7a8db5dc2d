// The librarian, page 2: the document's 50 patterns beside the 50 patterns
// of another document file. A pattern of the viewed file dragged onto one of
// the document's replaces it with its notes, meter, kit and settings; the
// document's patterns are renamed in place and auditioned; the tempo control
// works as on the other pages.
#pragma once

#include <array>

#include "core/redraw_flags.h"
#include "pages/librarian_layout.h"
#include "pattern/pattern_page.h"
#include "playback/playback.h"
#include "ui/page_dialogs.h"
#include "ui/toolkit.h"

namespace kadenzo::pages {


class LibrarianPage {
public:
    LibrarianPage(ui::Toolkit& tk, Playback& pb, pattern::PageServices services, ui::PageDialogs dialogs = {});
    LibrarianPage(const LibrarianPage&) = delete;
    LibrarianPage& operator=(const LibrarianPage&) = delete;

    // Empties the viewed list, builds the page and runs it until the user
    // goes to another page; the next page number. Quitting never returns.
    int run();
    // One pass of the page loop: the next page number, or -1 to stay.
    int step();
    void redraw(const gfx::Rect* rect, int flags);

    // The pattern shown in a list's top row.
    int first(int list) const { return first_[list]; }

    // A held arrow moves one row, waits this long, then moves row after row.
    int repeat_pause_ms = 250;

private:
    // --- Drawing (librarian_draw.cpp) ---
    void draw_parts(const gfx::Rect& area);
    void draw_row(int list, int row);
    void draw_names(int list);
    void draw_thumb(int list);
    void draw_arrows(int list);
    void draw_tempo_box();
    void draw_tempo_control();
    void draw_tempo_number(int tempo);
    void draw_drag_frame(const gfx::Rect& r);

    // --- Mouse (librarian_mouse.cpp) ---
    int on_mouse(int buttons);
    void drag_copy(int source_row);
    void copy_in(int from, int to);
    void hold_arrow(int id);
    bool scroll_list(int list, bool down);
    void page_list(int list, int press_y);
    void drag_tempo();
    void hover_tempo();
    int tempo_at_pointer() const;

    // --- Keys, menus and clicks (librarian_commands.cpp) ---
    int on_key(int code, bool extended);
    int on_menu(int menu, int item);
    void left_click(int id);
    void audition(int row);
    void rename_pattern(int row);
    void click_tempo_number();
    int run_dialog(const ui::PageDialogs::Dialog& dialog);
    void view_file();
    void load_document();
    void save_document();
    void quit();
    int go_to_page(int page);

    Context& ctx() { return tk_.ctx; }
    const Context& ctx() const { return tk_.ctx; }

    ui::Toolkit& tk_;
    Playback& pb_;
    pattern::PageServices services_;
    ui::PageDialogs dialogs_;
    std::array<int, 2> first_{};  // lib_first_doc, lib_first_view
    int hover_y_ = -1;            // the pointer's y when the preview was drawn, -1 none
};

}  // namespace kadenzo::pages
