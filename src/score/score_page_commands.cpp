// Keys and menu entries of the score page: playing, the Edit menu's measure
// operations, moving the view, the play-range group and the toggles, the
// settings and file dialogs, and the moves to other pages.
#include <algorithm>
#include <iterator>

#include "files/file_dialog.h"
#include "platform/keys.h"
#include "playback/transport.h"
#include "score/measure_edit_strip.h"
#include "score/score_page.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/menu_bar.h"
#include "ui/menu_ids.h"

namespace kadenzo {

namespace {

namespace sm = ui::score_menu;

// mbar_flip toggles the bit rather than setting it, so the flip happens only when the current mark
// differs from `on`; a second call with the same value changes nothing. Bars of other pages are
// left alone.
void set_mark(ui::MenuBar& mb, int m, int item, bool on) {
    if (mb.page == PageId::score && mb.checked(m, item) != on) ui::mbar_flip(mb, m, item, ui::MENU_CHECKED);
}

// The code on_alt_key compares extended key codes against, so each letter test matches its
// Alt+letter key.
int scan(char letter) { return platform::letter_scan_code(letter); }

// The first empty measure from the start, or -1 when every slot is used.
int first_empty(const Score& score) {
    // A slot holding -1 is empty; score_clear fills every slot that way. For example, with pat
    // starting {3, 5, -1, ...} the result is 2.
    const auto it = std::find(score.pat.begin(), score.pat.end(), int16_t{-1});
    return it == score.pat.end() ? -1 : static_cast<int>(it - score.pat.begin());
}

}  // namespace

// Of the plain keys, only Space does anything: it starts or stops play. Every other plain key just
// presents the screen. Extended codes go through the switch.
ui::NextPage ScorePage::on_key(int code, bool extended) {
    if (!extended) {
        if (code == platform::KEY_SPACE) transport(pb_, TransportCommand::play_stop);
        ui::present(tk_);
        return ui::kStay;
    }
    switch (code) {
    case platform::SCAN_ALT_F1: return leave_to(PageId::pattern);
    // Alt-F1 + 1, the score page's own key, has no case here and so reaches the default branch.
    case platform::SCAN_ALT_F1 + 2: return leave_to(PageId::librarian);
    case platform::SCAN_ALT_F1 + 3: return leave_to(PageId::notepad);
    case platform::SCAN_HOME: go_home(); break;
    case platform::SCAN_END: go_end(); break;
    case platform::SCAN_LEFT:
    case platform::SCAN_RIGHT:
    case platform::SCAN_UP:
    case platform::SCAN_DOWN:
    case platform::SCAN_PGUP:
    case platform::SCAN_PGDN: step_view(code); break;
    default:
        // Alt-1 to Alt-4 pick range modes 0 to 3, in the same order as the Options entries from
        // kPlayAll. For example, Alt-3 gives mode 2. Alt-5 opens the section dialog.
        if (code >= platform::SCAN_ALT_1 && code < platform::SCAN_ALT_1 + 4) {
            set_range_mode(code - platform::SCAN_ALT_1);
            break;
        }
        if (code == platform::SCAN_ALT_1 + 4) return run_dialog([](ui::Toolkit& tk) { return section_dialog(tk); });
        // on_alt_key presents the screen and returns its own page, so the present below must not
        // run again.
        return on_alt_key(code);
    }
    ui::present(tk_);
    return ui::kStay;
}

// The letters are tested in turn. Dialogs, strips and file commands return at once. The P, J and R
// toggles and Q fall through to a single present. The Files menu's Quit and the Display menu's
// Measure Numbers entry are routed here too.
ui::NextPage ScorePage::on_alt_key(int code) {
    if (code == scan('I')) return run_strip(kStripInsert);
    if (code == scan('A')) return run_strip(kStripAppend);
    if (code == scan('C')) return run_strip(kStripClear);
    if (code == scan('D')) return run_strip(kStripDelete);
    if (code == scan('X')) return run_dialog(dialogs_.clear_score);
    if (code == scan('N')) return run_dialog([](ui::Toolkit& tk) { return measure_numbers_dialog(tk); });
    if (code == scan('G')) return run_on_pattern(dialogs_.scalings, 0);
    if (code == scan('W')) return run_dialog(dialogs_.swing);
    if (code == scan('F')) return run_dialog(dialogs_.save_midi_file);
    if (code == scan('L')) return load_document();
    if (code == scan('S')) return file_dialog(FILE_SAVE_DOCUMENT);
    if (code == scan('P')) flip_loop();
    if (code == scan('J')) flip_auto_fill();
    if (code == scan('R')) flip_follow();
    if (code == scan('Q')) {
        // Playback stops before the quit hook runs. The page itself still returns kStay, so any
        // leaving is done by quit_command.
        stop_playback(pb_);
        if (services_.quit_command) services_.quit_command();
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage ScorePage::on_menu(int menu, int item) {
    // A negative item means the press chose no entry.
    if (item < 0) return ui::kStay;
    switch (menu) {
    case sm::kFiles:
        switch (item) {
        case sm::files::kLoadDocument: return load_document();
        case sm::files::kLoadScore: return file_dialog(FILE_LOAD_SCORE);
        case sm::files::kSaveDocument: return file_dialog(FILE_SAVE_DOCUMENT);
        case sm::files::kSaveMidiFile: return run_dialog(dialogs_.save_midi_file);
        case sm::files::kSaveScore: return file_dialog(FILE_SAVE_SCORE);
        case sm::files::kSaveAudio: return file_dialog(FILE_SAVE_AUDIO);
        case sm::files::kDeleteFiles: return run_dialog(dialogs_.delete_files);
        case sm::files::kRenameFiles: return run_dialog(dialogs_.rename_files);
        case sm::files::kQuit: return on_alt_key(scan('Q'));
        default: return ui::kStay;
        }
    // Page-menu entry n is page n, so the item is compared directly with PageId::score.
    case sm::kPage: return item != PageId::score ? leave_to(page_at(item)) : ui::kStay;
    case sm::kEdit:
        switch (item) {
        case sm::edit::kInsertMeasures: return run_strip(kStripInsert);
        case sm::edit::kAppendMeasures: return run_strip(kStripAppend);
        case sm::edit::kClearMeasures: return run_strip(kStripClear);
        case sm::edit::kDeleteMeasures: return run_strip(kStripDelete);
        case sm::edit::kClearScore: return run_dialog(dialogs_.clear_score);
        case sm::edit::kGoToBeginning: go_home(); break;
        case sm::edit::kGoToEnd: go_end(); break;
        default: break;
        }
        ui::present(tk_);
        return ui::kStay;
    case sm::kSettings: {
        if (item == sm::settings::kScalings) return run_on_pattern(dialogs_.scalings, 0);
        const ui::PageDialogs& d = dialogs_;
        // The table is indexed by entry number. Index 0 (Scalings) is handled above, index 2 is a
        // position with no named entry, and indices 3 to 7 are kMetronome to kClock.
        const ui::PageDialogs::Dialog* table[] = {nullptr, &d.swing, nullptr, &d.metronome, &d.input_port,
                                                  &d.thru, &d.start_stop, &d.clock};
        // Items past the table, and its null slots, do nothing.
        if (item < static_cast<int>(std::size(table)) && table[item]) return run_dialog(*table[item]);
        return ui::kStay;
    }
    case sm::kOptions: return on_options(item);
    case sm::kDisplay:
        switch (item) {
        case sm::display::kMeasureNumbers: return on_alt_key(scan('N'));
        case sm::display::kScrollDuringPlay: flip_follow(); break;
        case sm::display::kDisplayColors: return run_dialog(dialogs_.display_colors);
        case sm::display::kPatternColors: return run_dialog(dialogs_.pattern_attributes);
        default: break;
        }
        ui::present(tk_);
        return ui::kStay;
    default: return ui::kStay;
    }
}

ui::NextPage ScorePage::on_options(int item) {
    MidiControl& mc = ctx().mctrl;
    // Entries kPlayAll to kPlaySection (0 to 3) set the range mode here. They have no case in the
    // switch below, so they go straight to the present. For example, kPlaySection gives mode 3.
    if (item >= sm::options::kPlayAll && item <= sm::options::kPlaySection) set_range_mode(item - sm::options::kPlayAll);
    switch (item) {
    case sm::options::kSetSection: return run_dialog([](ui::Toolkit& tk) { return section_dialog(tk); });
    case sm::options::kLoop: flip_loop(); break;
    case sm::options::kAutoFill: flip_auto_fill(); break;
    case sm::options::kProgramSets: {
        int16_t& on = ctx().play_settings.program_sets_enabled;
        on = on ? 0 : 1;
        set_mark(tk_.mbar, sm::kOptions, item, on != 0);
        break;
    }
    case sm::options::kExternalControl:
        // External control and recording exclude each other.
        mc.external_control_enabled = mc.external_control_enabled ? 0 : 1;
        // Turning external control on clears recording, but turning it off leaves recording as it
        // is. No recording mark is updated because the score menu has no Recording entry.
        if (mc.external_control_enabled && mc.recording_enabled) mc.recording_enabled = 0;
        set_mark(tk_.mbar, sm::kOptions, item, mc.external_control_enabled != 0);
        break;
    case sm::options::kControlOptions: return run_dialog(dialogs_.control_options);
    default: break;
    }
    ui::present(tk_);
    return ui::kStay;
}

// Dialogs close through dbox_close, which redraws what they changed; a
// cleared score also moved the view back to the first pattern.
ui::NextPage ScorePage::run_dialog(const ui::PageDialogs::Dialog& dialog) {
    // Playback stops before any dialog runs. A null dialog only presents the screen.
    stop_playback(pb_);
    const int row = ctx().score.first_row;
    if (dialog) dialog(tk_);
    // The names column is redrawn only when the score page is still current and the top row
    // differs from the one saved before the dialog.
    if (ctx().settings.current_page == PageId::score && ctx().score.first_row != row) draw_names();
    ui::present(tk_);
    return ui::kStay;
}

// A per-pattern dialog opened on `pattern` rather than on the pattern page's
// current one, which is kept.
ui::NextPage ScorePage::run_on_pattern(const ui::PageDialogs::Dialog& dialog, int pattern) {
    if (!dialog) return ui::kStay;
    Settings& s = ctx().settings;
    const int16_t current = s.current_pattern;
    // The pattern is clamped into 0..kPatternCount-1. The saved current pattern is put back after
    // the dialog, whatever it did.
    s.current_pattern = static_cast<int16_t>(std::clamp(pattern, 0, kPatternCount - 1));
    run_dialog(dialog);
    s.current_pattern = current;
    return ui::kStay;
}

ui::NextPage ScorePage::run_strip(int kind) {
    // The strip gets a callback that reports the grid column under the pointer, or -1 off the
    // grid; the row is ignored. The lambdas capture this, so they are only valid while the page
    // lives.
    return run_dialog([this, kind](ui::Toolkit& tk) {
        return score_edit_strip(tk, kind, [this] {
            int column = -1, row = -1;
            return grid_cell_at_pointer(column, row) ? column : -1;
        });
    });
}

void ScorePage::go_home() {
    Score& score = ctx().score;
    // When the view is already at measure 0 and row 0, nothing is drawn. Otherwise both arrows are
    // highlighted around the change, and the grid and names are redrawn because either axis may
    // have moved.
    if (score.first_measure == 0 && score.first_row == 0) return;
    highlight(kScoreLeftArrow);
    highlight(kScoreUpArrow);
    score.first_measure = 0;
    score.first_row = 0;
    redraw(nullptr, kRedrawScoreGrid | kRedrawNames);
    highlight(kScoreLeftArrow);
    highlight(kScoreUpArrow);
}

// The view ends at the first empty measure (the end of the song).
void ScorePage::go_end() {
    Score& score = ctx().score;
    const int empty = first_empty(score);
    // Places the first empty measure in the last column. For example, with 8 columns and the first
    // empty measure at 20, v = 13, so the view shows 13..20. An empty slot at 3 gives a negative
    // v, which the clamp raises to 0.
    int v = empty < 0 ? 0 : empty - (kScoreColumns - 1);
    // The upper bound keeps the last column at or before the last measure.
    ui::clamp(v, 0, score.measure_count - kScoreColumns);
    if (v == score.first_measure) return;
    highlight(kScoreRightArrow);
    score.first_measure = static_cast<int16_t>(v);
    // Only the grid is redrawn, because the top row is unchanged.
    grid_draw();
    highlight(kScoreRightArrow);
}

// Left and right move one measure. Up and down move one row, and PgUp and PgDn move kScoreRows - 1
// rows, so one row stays in view. Limits are left to set_first_measure and set_first_row. Names
// are redrawn only when set_first_row reports a change.
void ScorePage::step_view(int code) {
    const Score& score = ctx().score;
    switch (code) {
    case platform::SCAN_LEFT:
    case platform::SCAN_RIGHT: {
        const int area = code == platform::SCAN_LEFT ? kScoreLeftArrow : kScoreRightArrow;
        highlight(area);
        set_first_measure(score.first_measure + (code == platform::SCAN_LEFT ? -1 : 1));
        highlight(area);
        return;
    }
    default: {
        const bool up = code == platform::SCAN_UP || code == platform::SCAN_PGUP;
        const int rows = code == platform::SCAN_UP || code == platform::SCAN_DOWN ? 1 : kScoreRows - 1;
        const int area = up ? kScoreUpArrow : kScoreDownArrow;
        highlight(area);
        if (set_first_row(score.first_row + (up ? -rows : rows))) draw_names();
        highlight(area);
        return;
    }
    }
}

void ScorePage::set_range_mode(int mode) {
    ctx().play_settings.play_range_mode = static_cast<int16_t>(mode);
    // Exactly one of the four play-range entries ends up marked. A mode outside 0..3 would leave
    // all four unmarked.
    for (int i = 0; i < 4; ++i) set_mark(tk_.mbar, sm::kOptions, sm::options::kPlayAll + i, i == mode);
}

void ScorePage::flip_loop() {
    int16_t& on = ctx().play_settings.loop_play;
    // Stored as 0 or 1, and the mark follows the new value.
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kLoop, on != 0);
}

void ScorePage::flip_auto_fill() {
    int16_t& on = ctx().settings.auto_fill_enabled;
    on = on ? 0 : 1;
    set_mark(tk_.mbar, sm::kOptions, sm::options::kAutoFill, on != 0);
}

void ScorePage::flip_follow() {
    int16_t& on = ctx().play_settings.follow_play;
    on = on ? 0 : 1;
    // This mark lives on the Display menu's Scroll During Play entry, not on Options.
    set_mark(tk_.mbar, sm::kDisplay, sm::display::kScrollDuringPlay, on != 0);
}

ui::NextPage ScorePage::load_document() {
    stop_playback(pb_);
    // When the hook is present and answers false, the load is cancelled.
    if (services_.ask_save_work && !services_.ask_save_work("Load")) return ui::kStay;
    // Colours and the bar are rebuilt only when file_command returns 1. The colours are copied
    // before mbar_build so the rebuilt bar uses them.
    if (file_command(tk_, FILE_LOAD_DOCUMENT, services_.files) == 1) {
        // A document brings its own colours and settings: the bar's marks too.
        tk_.color_foreground = ctx().settings.color_foreground;
        tk_.color_background = ctx().settings.color_background;
        ui::use_normal_colours(tk_);
        ui::mbar_build(tk_);
        redraw(nullptr, kRedrawAll);
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage ScorePage::file_dialog(int kind) {
    stop_playback(pb_);
    // The result of file_command is not checked.
    file_command(tk_, kind, services_.files);
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage ScorePage::leave_to(PageId page) {
    // Playback stops whenever this page is left.
    stop_playback(pb_);
    return page;
}

}  // namespace kadenzo
