// Keys and menu entries of the score page: one command table serves the bar
// and the Alt keys (the Edit menu's measure operations, Home and End, the
// play-range group and the toggles, the settings and file dialogs, the moves
// to other pages); Space plays and the arrow keys move the view.
#include <algorithm>

#include "dialogs/files/file_dialog.h"
#include "platform/keys.h"
#include "engine/transport.h"
#include "dialogs/score/measure_edit_strip.h"
#include "pages/score/score_page.h"
#include "shell/commands.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo {

namespace {

namespace sm = ui::score_menu;

// mbar_flip toggles, so the mark is flipped only when its state differs from the wanted one;
// calling this twice with the same value changes nothing, and nothing happens while another page
// owns the bar.
void set_mark(ui::MenuBar& mb, int m, int item, bool on) {
    if (mb.page == PageId::score && mb.checked(m, item) != on) ui::mbar_flip(mb, m, item, ui::MENU_CHECKED);
}

// The first empty measure from the start, or -1 when every slot is used.
int first_empty(const Score& score) {
    // An empty measure holds -1: for pat starting 3, 5, -1 the result is 2.
    const auto it = std::find(score.pat.begin(), score.pat.end(), int16_t{-1});
    return it == score.pat.end() ? -1 : static_cast<int>(it - score.pat.begin());
}

}  // namespace

ui::NextPage ScorePage::on_key(int code, bool extended) {
    // The command table is tried first, so any key bound there, such as Home or End, never reaches
    // the Space and arrow handling below.
    if (const auto* command = ui::command_for_key(commands(), {code, extended})) return command->action(*this);
    // Space toggles playback and then falls through to shown(), which presents the picture.
    if (!extended && code == platform::KEY_SPACE) transport(pb_, TransportCommand::play_stop);
    if (extended) {
        switch (code) {
        case platform::SCAN_LEFT:
        case platform::SCAN_RIGHT:
        case platform::SCAN_UP:
        case platform::SCAN_DOWN:
        case platform::SCAN_PGUP:
        // The arrow keys and Page Up/Down arrive as extended scan codes and all go to step_view.
        case platform::SCAN_PGDN: step_view(code); break;
        default: break;
        }
    }
    return shown();
}

// The rows of the command table, one group per menu. Members of a nested
// class, so that the actions may call the page's private members.
struct ScorePage::CommandRows {
    using P = ScorePage;
    using C = ui::Command<P>;

    // Each row names a menu, an item in it, an optional key ({} means the entry is reached through
    // the menu only) and the action that returns the next page.
    static constexpr auto files() {
        using ui::alt_key;
        namespace sf = sm::files;
        return std::array{
            C{sm::kFiles, sf::kLoadDocument, alt_key('L'), [](P& p) { return p.load_document(); }},
            C{sm::kFiles, sf::kLoadScore, {}, [](P& p) { return p.file_dialog(FILE_LOAD_SCORE); }},
            C{sm::kFiles, sf::kSaveDocument, alt_key('S'), [](P& p) { return p.file_dialog(FILE_SAVE_DOCUMENT); }},
            C{sm::kFiles, sf::kSaveMidiFile, alt_key('F'), [](P& p) { return p.run_dialog(p.dialogs_.save_midi_file); }},
            C{sm::kFiles, sf::kSaveScore, {}, [](P& p) { return p.file_dialog(FILE_SAVE_SCORE); }},
            C{sm::kFiles, sf::kSaveAudio, {}, [](P& p) { return p.file_dialog(FILE_SAVE_AUDIO); }},
            C{sm::kFiles, sf::kDeleteFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.delete_files); }},
            C{sm::kFiles, sf::kRenameFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.rename_files); }},
            C{sm::kFiles, sf::kQuit, alt_key('Q'), [](P& p) { return p.quit(); }},
        };
    }

    static constexpr auto edit() {
        using ui::alt_key;
        namespace se = sm::edit;
        return std::array{
            C{sm::kEdit, se::kInsertMeasures, alt_key('I'), [](P& p) { return p.run_strip(kStripInsert); }},
            C{sm::kEdit, se::kAppendMeasures, alt_key('A'), [](P& p) { return p.run_strip(kStripAppend); }},
            C{sm::kEdit, se::kClearMeasures, alt_key('C'), [](P& p) { return p.run_strip(kStripClear); }},
            C{sm::kEdit, se::kDeleteMeasures, alt_key('D'), [](P& p) { return p.run_strip(kStripDelete); }},
            C{sm::kEdit, se::kClearScore, alt_key('X'), [](P& p) { return p.run_dialog(p.dialogs_.clear_score); }},
            C{sm::kEdit, se::kGoToBeginning, ui::scan_key(platform::SCAN_HOME), [](P& p) { p.go_home(); return p.shown(); }},
            C{sm::kEdit, se::kGoToEnd, ui::scan_key(platform::SCAN_END), [](P& p) { p.go_end(); return p.shown(); }},
        };
    }

    static constexpr auto settings() {
        using ui::alt_key;
        namespace ss = sm::settings;
        return std::array{
            C{sm::kSettings, ss::kScalings, alt_key('G'), [](P& p) { return p.run_on_pattern(p.dialogs_.scalings, 0); }},
            C{sm::kSettings, ss::kSwing, alt_key('W'), [](P& p) { return p.run_dialog(p.dialogs_.swing); }},
            C{sm::kSettings, ss::kMetronome, {}, [](P& p) { return p.run_dialog(p.dialogs_.metronome); }},
            C{sm::kSettings, ss::kInputPort, {}, [](P& p) { return p.run_dialog(p.dialogs_.input_port); }},
            C{sm::kSettings, ss::kThru, {}, [](P& p) { return p.run_dialog(p.dialogs_.thru); }},
            C{sm::kSettings, ss::kStartStop, {}, [](P& p) { return p.run_dialog(p.dialogs_.start_stop); }},
            C{sm::kSettings, ss::kClock, {}, [](P& p) { return p.run_dialog(p.dialogs_.clock); }},
        };
    }

    static constexpr auto options() {
        using ui::alt_digit_key;
        using ui::alt_key;
        namespace so = sm::options;
        return std::array{
            C{sm::kOptions, so::kPlayAll, alt_digit_key(1), [](P& p) { p.set_range_mode(PlayRange::all); return p.shown(); }},
            C{sm::kOptions, so::kPlayFromViewed, alt_digit_key(2), [](P& p) { p.set_range_mode(PlayRange::from_viewed); return p.shown(); }},
            C{sm::kOptions, so::kPlayViewed, alt_digit_key(3), [](P& p) { p.set_range_mode(PlayRange::viewed); return p.shown(); }},
            C{sm::kOptions, so::kPlaySection, alt_digit_key(4), [](P& p) { p.set_range_mode(PlayRange::section); return p.shown(); }},
            C{sm::kOptions, so::kSetSection, alt_digit_key(5),
              [](P& p) { return p.run_dialog([](ui::ProgramToolkit& tk) { return section_dialog(tk); }); }},
            C{sm::kOptions, so::kLoop, alt_key('P'), [](P& p) { p.flip_loop(); return p.shown(); }},
            C{sm::kOptions, so::kAutoFill, alt_key('J'), [](P& p) { p.flip_auto_fill(); return p.shown(); }},
            C{sm::kOptions, so::kProgramSets, {}, [](P& p) { p.flip_program_sets(); return p.shown(); }},
            C{sm::kOptions, so::kExternalControl, {}, [](P& p) { p.flip_external_control(); return p.shown(); }},
            C{sm::kOptions, so::kControlOptions, {}, [](P& p) { return p.run_dialog(p.dialogs_.control_options); }},
        };
    }

    static constexpr auto display() {
        namespace sd = sm::display;
        return std::array{
            C{sm::kDisplay, sd::kMeasureNumbers, ui::alt_key('N'),
              [](P& p) { return p.run_dialog([](ui::ProgramToolkit& tk) { return measure_numbers_dialog(tk); }); }},
            C{sm::kDisplay, sd::kScrollDuringPlay, ui::alt_key('R'), [](P& p) { p.flip_follow(); return p.shown(); }},
            C{sm::kDisplay, sd::kDisplayColors, {}, [](P& p) { return p.run_dialog(p.dialogs_.display_colors); }},
            C{sm::kDisplay, sd::kPatternColors, {}, [](P& p) { return p.run_dialog(p.dialogs_.pattern_attributes); }},
        };
    }
};

std::span<const ui::Command<ScorePage>> ScorePage::commands() {
    using R = CommandRows;
    // The table is built once as a static constexpr in this order: files, page moves, edit,
    // settings, options, display; the returned span points at that static storage, so it stays
    // valid.
    static constexpr auto table = ui::join_rows(R::files(), ui::page_move_rows<ScorePage, &ScorePage::leave_to>(sm::kPage),
                                                R::edit(), R::settings(), R::options(), R::display());
    return table;
}

// Dialogs close through dbox_close, which redraws what they changed; a
// cleared score also moved the view back to the first pattern.
ui::NextPage ScorePage::run_dialog(const ui::PageDialogs::Dialog& dialog) {
    // Playback is stopped before every dialog, and first_row is kept to see afterwards whether the
    // dialog moved the view.
    stop_playback(pb_);
    const int row = ctx().score.first_row;
    // An empty dialog is allowed: playback is still stopped and the picture presented.
    if (dialog) dialog(tk_);
    // The names are redrawn only while the score page is still current, since a dialog may have
    // moved to another page, and only when the first shown row changed.
    if (ctx().settings.current_page == PageId::score && ctx().score.first_row != row) draw_names();
    ui::present(tk_);
    return ui::kStay;
}

// A per-pattern dialog opened on `pattern` rather than on the pattern page's
// current one, which is kept.
ui::NextPage ScorePage::run_on_pattern(const ui::PageDialogs::Dialog& dialog, int pattern) {
    // Unlike run_dialog, an empty dialog here returns without stopping playback.
    if (!dialog) return ui::kStay;
    Settings& s = ctx().settings;
    const int16_t current = s.current_pattern;
    // The pattern is clamped to 0..kPatternCount-1 and the previous current pattern is restored
    // once the dialog returns.
    s.current_pattern = static_cast<int16_t>(std::clamp(pattern, 0, kPatternCount - 1));
    run_dialog(dialog);
    s.current_pattern = current;
    return ui::kStay;
}

ui::NextPage ScorePage::run_strip(int kind) {
    // The strip receives a callback that reads the column under the pointer whenever it is called,
    // -1 when the pointer is outside the grid.
    return run_dialog([this, kind](ui::ProgramToolkit& tk) {
        return score_edit_strip(tk, kind, [this] {
            int column = -1, row = -1;
            return grid_cell_at_pointer(column, row) ? column : -1;
        });
    });
}

void ScorePage::go_home() {
    Score& score = ctx().score;
    // Already at the top-left: nothing is flashed or drawn.
    if (score.first_measure == 0 && score.first_row == 0) return;
    // highlight inverts, so the second pair below undoes this pair and the arrows flash while the
    // view moves.
    highlight(kScoreLeftArrow);
    highlight(kScoreUpArrow);
    score.first_measure = 0;
    score.first_row = 0;
    // Both axes moved, so both the grid and the name column are redrawn.
    redraw(nullptr, kRedrawScoreGrid | kRedrawNames);
    highlight(kScoreLeftArrow);
    highlight(kScoreUpArrow);
}

// The view ends at the first empty measure (the end of the song).
void ScorePage::go_end() {
    Score& score = ctx().score;
    const int empty = first_empty(score);
    // The first empty measure lands in the last column: with the first empty at 40 and 28 columns,
    // v is 40 - 27 = 13, so columns show measures 13..40; with no empty measure v starts at 0.
    int v = empty < 0 ? 0 : empty - (kScoreColumns - 1);
    ui::clamp(v, 0, score.measure_count - kScoreColumns);
    if (v == score.first_measure) return;
    highlight(kScoreRightArrow);
    score.first_measure = static_cast<int16_t>(v);
    // Only the measure axis changed, so the names stay as they are.
    grid_draw();
    highlight(kScoreRightArrow);
}

void ScorePage::step_view(int code) {
    const Score& score = ctx().score;
    switch (code) {
    case platform::SCAN_LEFT:
    case platform::SCAN_RIGHT: {
        const int area = code == platform::SCAN_LEFT ? kScoreLeftArrow : kScoreRightArrow;
        highlight(area);
        // Left and right move the view by one measure, bracketed by a flash of the matching arrow.
        set_first_measure(score.first_measure + (code == platform::SCAN_LEFT ? -1 : 1));
        highlight(area);
        return;
    }
    default: {
        const bool up = code == platform::SCAN_UP || code == platform::SCAN_PGUP;
        // Up and Down move one row; Page Up and Page Down move kScoreRows - 1 rows (22 with 23
        // rows), so one row of the previous view stays in sight.
        const int rows = code == platform::SCAN_UP || code == platform::SCAN_DOWN ? 1 : kScoreRows - 1;
        const int area = up ? kScoreUpArrow : kScoreDownArrow;
        highlight(area);
        // The names are redrawn only when set_first_row reports that the row changed.
        if (set_first_row(score.first_row + (up ? -rows : rows))) draw_names();
        highlight(area);
        return;
    }
    }
}

void ScorePage::set_range_mode(PlayRange range) {
    ctx().play_settings.set_range(range);
    // This relies on the four play-range items being consecutive from kPlayAll and on PlayRange's
    // values 0..3 following the same order; exactly one of them ends up checked.
    for (int i = 0; i < 4; ++i)
        set_mark(tk_.mbar, sm::kOptions, sm::options::kPlayAll + i, i == static_cast<int>(range));
}

void ScorePage::flip_loop() {
    int16_t& on = ctx().play_settings.loop_play;
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kLoop, on != 0);
}

void ScorePage::flip_auto_fill() {
    int16_t& on = ctx().settings.auto_fill_enabled;
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kAutoFill, on != 0);
}

void ScorePage::flip_program_sets() {
    int16_t& on = ctx().play_settings.program_sets_enabled;
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kProgramSets, on != 0);
}

// External control and recording exclude each other.
void ScorePage::flip_external_control() {
    MidiControl& mc = ctx().mctrl;
    mc.external_control_enabled = mc.external_control_enabled ? 0 : 1;
    // Turning external control on clears recording; turning it off leaves recording as it was.
    if (mc.external_control_enabled && mc.recording_enabled) mc.recording_enabled = 0;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kExternalControl, mc.external_control_enabled != 0);
}

void ScorePage::flip_follow() {
    int16_t& on = ctx().play_settings.follow_play;
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kDisplay, sm::display::kScrollDuringPlay, on != 0);
}

ui::NextPage ScorePage::leave_to(PageId page) {
    stop_playback(pb_);
    // Playback is stopped before the page id is handed back as the next page.
    return page;
}

ui::NextPage ScorePage::quit() {
    stop_playback(pb_);
    // quit_command may be empty; either way the page stays and presents its picture.
    if (services_.quit_command) services_.quit_command();
    return shown();
}

ui::NextPage ScorePage::shown() {
    ui::present(tk_);
    return ui::kStay;
}

}  // namespace kadenzo
