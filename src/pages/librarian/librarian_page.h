// The librarian, page 2: the document's 50 patterns beside the 50 patterns
// of another document file. A pattern of the viewed file dragged onto one of
// the document's replaces it with its notes, meter, kit and settings; the
// document's patterns are renamed in place and auditioned; the tempo control
// works as on the other pages.
#pragma once

#include <array>
#include <span>

#include "model/redraw_flags.h"
#include "pages/base/editing_page.h"
#include "pages/base/tempo_slider.h"
#include "pages/librarian/librarian_layout.h"
#include "pages/base/page_services.h"
#include "engine/playback.h"
#include "shell/commands.h"
#include "shell/page_dialogs.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pages {


class LibrarianPage final : public EditingPage {
public:
    LibrarianPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services, ui::PageDialogs dialogs = {});

    void redraw(const gfx::Rect* rect, int flags) override;

    // The pattern shown in a list's top row.
    int first(int list) const { return first_[list]; }

    // A held arrow moves one row, waits this long, then moves row after row.
    int repeat_pause_ms = 250;

    // Every entry of the page's menu bar and every Alt key, one row each.
    static std::span<const ui::Command<LibrarianPage>> commands();

private:
    // --- The loop (librarian_page.cpp) ---
    // Empties the viewed list and builds the page.
    void open() override;
    void on_idle() override { tempo_.hover(); }
    void after_undo() override;

    // --- Drawing (librarian_draw.cpp) ---
    void draw_parts(const gfx::Rect& area);
    void draw_row(int list, int row);
    void draw_names(int list);
    void draw_thumb(int list);
    void draw_arrows(int list);
    void draw_tempo_box();
    void draw_drag_frame(const gfx::Rect& r);

    // --- Mouse (librarian_mouse.cpp) ---
    ui::NextPage on_mouse(int buttons) override;
    void drag_copy(int source_row);
    void copy_in(int from, int to);
    void hold_arrow(int id);
    bool scroll_list(int list, bool down);
    void page_list(int list, int press_y);
    void drag_tempo();

    // --- Keys, menus and clicks (librarian_commands.cpp) ---
    ui::NextPage on_key(int code, bool extended) override;
    void left_click(int id);
    void audition(int row);
    void rename_pattern(int row);
    ui::NextPage run_dialog(const ui::PageDialogs::Dialog& dialog);
    void view_file();
    // The librarian's own load, in place of EditingPage::load_document: no
    // playback runs on this page, and the file dialog's close alone draws
    // the page anew with the loaded document's colours and menus.
    void load_document();
    void save_document();
    void quit();
    ui::NextPage go_to_page(PageId page);

    Context& ctx() { return tk_.ctx; }
    const Context& ctx() const { return tk_.ctx; }

    ui::PageDialogs dialogs_;
    std::array<int, 2> first_{};  // lib_first_doc, lib_first_view
    TempoSlider tempo_;
};

}  // namespace kadenzo::pages
