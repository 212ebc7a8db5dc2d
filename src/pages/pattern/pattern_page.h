// The pattern page, page 0: the grid of the current pattern with its line
// column, the pattern buttons, the loudness palette, the tempo control, the
// name box and the menu bar. The user draws, erases and re-colours notes,
// auditions lines, edits names and line settings in place, and reaches every
// pattern operation and settings dialog from here; playback is polled between
// all of its steps.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "dialogs/files/file_dialog.h"
#include "pages/base/page_services.h"
#include "pages/base/editing_page.h"
#include "pages/base/tempo_slider.h"
#include "dialogs/pattern/pattern_grid.h"
#include "engine/playback.h"
#include "shell/commands.h"
#include "toolkit/input.h"
#include "shell/page_dialogs.h"
#include "shell/program_toolkit.h"

namespace kadenzo::pattern {

// What the page needs from the program around it (shared with the score page).
using PageServices = kadenzo::PageServices;

// The settings dialogs and file operations the page opens.
using PatternDialogs = ui::PageDialogs;

class PatternPage final : public EditingPage {
public:
    PatternPage(ui::ProgramToolkit& tk, Playback& pb, PageServices services, PatternDialogs dialogs = {});

    // Draws what the flags name (-1 everything), inside rect or everywhere.
    void redraw(const gfx::Rect* rect, int flags) override;

    void draw_note(int line, int start, int length, int loudness);
    // Clears `count` cells of a line from `first` and draws their grid lines again.
    void erase_cells(int line, int first, int count);
    // The grid cell under the pointer at the last mouse read, or none.
    std::optional<GridCell> cell_at_pointer() const;
    std::optional<GridCell> last_cell_on_path(ui::DevicePoint& from) const;
    // The tempo a click on the slider at the pointer's height would set.
    int tempo_at_pointer() const { return tempo_.tempo_at_pointer(); }

    const PatternGrid& grid() const { return grid_; }

    // Every entry of the page's menu bar and every Alt key, one row each.
    static std::span<const ui::Command<PatternPage>> commands();

private:
    // --- The loop (pattern_page.cpp) ---
    void open() override;
    // MIDI input, a queued pattern that took over, the ball.
    void follow() override;
    void on_idle() override { tempo_.hover(); }
    void after_undo() override;

    // --- Drawing (pattern_page_draw.cpp) ---
    void draw_screen(const gfx::Rect* rect, int flags);
    void draw_panels(const gfx::Rect* rect);
    void draw_pattern_button(int i, PatternButtonLook look);
    void draw_pattern_buttons();
    void draw_copy_field();
    void draw_loudness_marker();
    void draw_swatches();
    void draw_tempo_control();
    void draw_play_label();
    void draw_name_box();
    void draw_grid();
    void draw_grid_lines(int first, int last, int top_row, int bottom_row);
    void draw_line_column();
    void draw_line_row(int r);
    void draw_ball(const MarkerSpot& spot, bool draw);
    void press_play();
    void install_view();

    // --- Mouse (pattern_page_mouse.cpp) ---
    ui::NextPage on_mouse(int buttons) override;
    void drag_new_note(const GridCell& cell);
    void follow_note(const GridCell& cell, int index, bool right);
    void audition(const GridCell& cell);
    void drag_tempo();
    ui::NextPage left_click(int id);
    ui::NextPage right_click(int id);
    void click_first_cell(int r);
    void click_second_cell(int r);
    void edit_line_name(int r);
    void click_copy_to();
    void edit_pattern_name();
    int number_entry(int id, int maxchar, int initial, int low, int high, bool no_minus);

    // --- Keys and menus (pattern_page_commands.cpp) ---
    struct CommandRows;
    ui::NextPage on_key(int code, bool extended) override;
    ui::NextPage run_dialog(const PatternDialogs::Dialog& dialog);
    ui::NextPage run_edit(int kind);
    void set_loudness_index(int index);
    void set_line_info_mode(int mode);
    void set_start_play_at(StartPlayAt at);
    void set_ball_mode(int mode);
    ui::NextPage flip_auto_fill();
    ui::NextPage flip_program_sets();
    ui::NextPage flip_control(bool recording);
    void toggle_mute_all();
    ui::NextPage load_midi_file();
    ui::NextPage go_to_page(PageId page);
    ui::NextPage quit();
    ui::NextPage shown();  // presents the picture and stays

    Context& ctx() { return tk_.ctx; }
    const Context& ctx() const { return tk_.ctx; }
    Pattern& current() { return tk_.ctx.patterns[tk_.ctx.settings.current_pattern]; }

    PatternDialogs dialogs_;
    PatternGrid grid_;
    TempoSlider tempo_;
};

}  // namespace kadenzo::pattern
