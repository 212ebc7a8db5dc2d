// The score page, page 1: the song as a grid of 28 measures by 23 of the 50
// patterns, with the pattern names beside it, a measure-number row and the
// play marker above it, two scroll bars, the tempo box, the "Play" button and
// the menu bar. The user paints and clears measures with the mouse, scrolls,
// edits the score through the Edit menu and plays it; the view follows the
// playback when asked to. Playback is polled between all of its steps.
#pragma once

#include <span>

#include "pages/base/page_services.h"
#include "pages/base/editing_page.h"
#include "pages/base/tempo_slider.h"
#include "engine/playback.h"
#include "dialogs/score/score_dialogs.h"
#include "pages/score/score_page_layout.h"
#include "shell/commands.h"
#include "shell/page_dialogs.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

class ScorePage final : public EditingPage {
public:
    ScorePage(ui::ProgramToolkit& tk, Playback& pb, PageServices services, ui::PageDialogs dialogs = {});

    // Sets current_page, builds the menu bar, the areas and the grid geometry.
    void score_build();
    // The loop's answer to the playback: the view jumps where the play
    // position went, the marker moves, and a playback that reached the end
    // of its range is stopped.
    void follow_playback();
    // Draws what the flags name (-1 everything), erasing rect first when given.
    void redraw(const gfx::Rect* rect, int flags) override;

    // --- Drawing the grid (score_page_draw.cpp) ---
    void grid_draw();
    void column_mark(int column);
    void column_unmark(int column);
    void number_row();
    void hthumb();
    void vthumb();
    // Moves the picture by d columns (d > 0: right, earlier measures) or d
    // rows (d > 0: up, later patterns) after the view has moved, and draws
    // what came into sight.
    void hscroll(int d);
    void vscroll(int d);

    // The cell under the pointer at the last mouse read; false (both -1)
    // outside the grid.
    bool grid_cell_at_pointer(int& column, int& row) const;
    // Which of the areas play, tempo number, tempo slider, horizontal thumb
    // or a name cell is under the pointer, -1 none.
    int score_hit();

    const ScoreGrid& grid() const { return grid_; }
    // The tempo a press on the slider at the pointer's height sets.
    int tempo_at_pointer() const { return tempo_.tempo_at_pointer(); }

    // Every entry of the page's menu bar and every Alt key, one row each.
    static std::span<const ui::Command<ScorePage>> commands();

private:
    // --- The loop (score_page.cpp) ---
    void open() override;
    // The playback, then MIDI input.
    void follow() override;
    ui::NextPage on_mouse(int buttons) override { return score_mouse(buttons); }
    void after_undo() override { redraw(nullptr, kRedrawAll); }

    // --- Drawing (score_page_draw.cpp) ---
    void draw_parts(int flags);
    int frames_meeting(const gfx::Rect& r);
    void draw_scroll_bars();
    void draw_grid_lines(int first_column, int last_column, int top_row, int bottom_row);
    void draw_names();
    void draw_name(int row, bool highlighted = false);
    void draw_tempo_box();
    void draw_tempo_control();
    void draw_play_button();
    void press_play();
    void draw_marker_at(int column, bool draw);
    void highlight(int area);
    void install_view();
    int mark_row(int column) const;

    // --- Mouse (score_page_mouse.cpp) ---
    ui::NextPage score_mouse(int buttons);
    void track_press(int button, int part);
    bool hold_step(int button, int part);
    void paint_cell(int column, int row);
    void clear_cell(int column);
    void on_button(int button, int id);
    void click_hthumb();
    void click_name(int row);
    void right_name(int row);
    void audition_row(int row);
    bool set_first_measure(int v);
    bool set_first_row(int v);

    // --- Keys and menus (score_page_commands.cpp) ---
    struct CommandRows;
    ui::NextPage on_key(int code, bool extended) override;
    ui::NextPage run_dialog(const ui::PageDialogs::Dialog& dialog);
    ui::NextPage run_on_pattern(const ui::PageDialogs::Dialog& dialog, int pattern);
    ui::NextPage run_strip(int kind);
    void go_home();
    void go_end();
    void step_view(int code);
    void set_range_mode(PlayRange range);
    void flip_loop();
    void flip_auto_fill();
    void flip_program_sets();
    void flip_external_control();
    void flip_follow();
    ui::NextPage leave_to(PageId page);
    ui::NextPage quit();
    ui::NextPage shown();  // presents the picture and stays

    Context& ctx() { return tk_.ctx; }
    const Context& ctx() const { return tk_.ctx; }

    ui::PageDialogs dialogs_;
    ScoreGrid grid_;
    gfx::Rect grid_area_;  // the trimmed grid, logical
    TempoSlider tempo_;
};

}  // namespace kadenzo
