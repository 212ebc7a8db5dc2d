// Keys and menu entries of the pattern page: the loudness, line-column,
// play-start and ball settings, the Edit menu's operations, the file
// commands, the settings dialogs and the moves to other pages.
#include "pattern/pattern_dialogs.h"
#include "pattern/pattern_page.h"
#include "pattern/pattern_page_layout.h"
#include "platform/keys.h"
#include "playback/transport.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/menu_bar.h"
#include "ui/menu_ids.h"

namespace kadenzo::pattern {

namespace {

namespace pm = ui::pattern_menu;

// Turns keys and menu choices on the pattern page into setting changes, grid edits, dialogs, file
// commands and page moves, and returns which page runs next. on_key takes plain characters and
// extended scan codes and passes unmatched scan codes to on_alt_key. on_menu handles the menu bar
// and reuses on_alt_key for three Edit entries. Every dialog goes through run_dialog, file
// commands and page moves stop playback first, and each setter stores to ctx() before bringing the
// bar's check marks and the screen in line. set_mark calls mbar_flip only when the shown mark
// differs from the wanted one.
void set_mark(ui::MenuBar& mb, int m, int item, bool on) {
    if (mb.checked(m, item) != on) ui::mbar_flip(mb, m, item, ui::MENU_CHECKED);
}

// One mark in a group of entries first..first + count - 1.
void set_radio(ui::MenuBar& mb, int m, int first, int count, int chosen) {
    // Example: first kLineNames, count kLineInfoModes and chosen 2 mark only the third entry and
    // unmark the rest.
    for (int i = 0; i < count; ++i) set_mark(mb, m, first + i, i == chosen);
}

int scan(char letter) { return platform::letter_scan_code(letter); }

}  // namespace

ui::NextPage PatternPage::on_key(int code, bool extended) {
    Settings& s = ctx().settings;
    if (!extended) {
        // Tab steps the loudness up and wraps to 0 past the last step.
        if (code == platform::KEY_TAB) set_loudness_index((s.loudness_index + 1) % kLoudnessSteps);
        if (code == platform::KEY_SPACE) transport(pb_, TransportCommand::play_stop);
        // Keys 1 to 5 pick line modes 0 to 4; the current mode is not set again.
        if (code >= '1' && code <= '5' && code - '1' != s.line_info_mode) set_line_info_mode(code - '1');
        ui::present(tk_);
        return ui::kStay;
    }
    if (code == platform::SCAN_SHIFT_TAB) {
        // Adding kLoudnessSteps before subtracting keeps the remainder non-negative, so index 0
        // goes to kLoudnessSteps - 1.
        set_loudness_index((s.loudness_index + kLoudnessSteps - 1) % kLoudnessSteps);
    } else if (code >= platform::SCAN_F1 && code < platform::SCAN_F1 + kLoudnessSteps) {
        set_loudness_index(code - platform::SCAN_F1);
    } else if (code >= platform::SCAN_ALT_F1 + 1 && code <= platform::SCAN_ALT_F1 + 3) {
        stop_playback(pb_);
        return page_at(code - platform::SCAN_ALT_F1);
    } else if (code >= platform::SCAN_ALT_1 && code <= platform::SCAN_ALT_1 + 2) {
        // SCAN_ALT_1 to + 2 set start-play-at to 0 to 2, the same values as the Options menu's
        // three entries.
        set_start_play_at(code - platform::SCAN_ALT_1);
    } else {
        return on_alt_key(code);
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage PatternPage::on_alt_key(int code) {
    if (code == scan('I')) return run_edit(kInsertBeat);
    if (code == scan('A')) return run_edit(kAppendBeat);
    if (code == scan('C')) return run_edit(kClearBeat);
    if (code == scan('D')) return run_edit(kDeleteBeat);
    if (code == scan('P')) return run_edit(kCopyLine);
    if (code == scan('B')) return run_edit(kMoveLine);
    if (code == scan('R')) return run_edit(kClearLine);
    // O is Offset a Line, which is run_edit's kind -1.
    if (code == scan('O')) return run_edit(-1);
    if (code == scan('Y')) return run_dialog([](ui::Toolkit& tk) { return sort_lines_dialog(tk); });
    if (code == scan('Z')) return run_dialog([](ui::Toolkit& tk) { return copy_pattern_dialog(tk); });
    if (code == scan('X')) return run_dialog([](ui::Toolkit& tk) { return clear_dialog(tk, ClearWhat::pattern); });
    if (code == scan('T')) return run_dialog(dialogs_.pattern_meter);
    if (code == scan('W')) return run_dialog(dialogs_.swing);
    if (code == scan('G')) return run_dialog(dialogs_.scalings);
    if (code == scan('K')) return run_dialog(dialogs_.kit_editor);
    if (code == scan('V')) return run_dialog(dialogs_.loudness);
    if (code == scan('H')) return run_dialog(dialogs_.load_kit);
    if (code == scan('N')) return run_dialog(dialogs_.save_kit);
    if (code == scan('F')) return run_dialog(dialogs_.save_midi_file);
    if (code == scan('L')) return load_document();
    if (code == scan('S')) return file_dialog(FILE_SAVE_DOCUMENT);
    if (code == scan('E')) return go_to_page(PageId::midi_load, "Load MIDI");
    if (code == scan('J')) {
        Settings& s = ctx().settings;
        // The Alt key and the Options entry flip the same setting and mark.
        s.auto_fill_enabled = s.auto_fill_enabled ? 0 : 1;
        set_mark(tk_.mbar, pm::kOptions, pm::options::kAutoFill, s.auto_fill_enabled != 0);
        return ui::kStay;
    }
    if (code == scan('M')) {
        toggle_mute_all();
        return ui::kStay;
    }
    // Q stops playback even when no quit_command is set.
    if (code == scan('Q')) {
        stop_playback(pb_);
        if (services_.quit_command) services_.quit_command();
        return ui::kStay;
    }
    return ui::kStay;
}

ui::NextPage PatternPage::on_menu(int menu, int item) {
    // A negative item means nothing was chosen.
    if (item < 0) return ui::kStay;
    Settings& s = ctx().settings;
    MidiControl& mc = ctx().mctrl;
    ui::MenuBar& mb = tk_.mbar;
    switch (menu) {
    case pm::kFiles:
        switch (item) {
        case pm::files::kLoadDocument: return load_document();
        case pm::files::kLoadDrumKit: return run_dialog(dialogs_.load_kit);
        case pm::files::kLoadMidiFile: return go_to_page(PageId::midi_load, "Load MIDI");
        case pm::files::kLoadScore: return file_dialog(FILE_LOAD_SCORE);
        case pm::files::kSaveDocument: return file_dialog(FILE_SAVE_DOCUMENT);
        case pm::files::kSaveDrumKit: return run_dialog(dialogs_.save_kit);
        case pm::files::kSaveMidiFile: return run_dialog(dialogs_.save_midi_file);
        case pm::files::kSaveScore: return file_dialog(FILE_SAVE_SCORE);
        case pm::files::kSaveAudio: return file_dialog(FILE_SAVE_AUDIO);
        case pm::files::kDeleteFiles: return run_dialog(dialogs_.delete_files);
        case pm::files::kRenameFiles: return run_dialog(dialogs_.rename_files);
        case pm::files::kInterfaces: return go_to_page(PageId::interface);
        case pm::files::kQuit:
            if (services_.quit_command) services_.quit_command();
            return ui::kStay;
        default: return ui::kStay;
        }
    // Choosing the pattern page itself does nothing.
    case pm::kPage: return item != PageId::pattern ? go_to_page(page_at(item)) : ui::kStay;
    case pm::kEdit:
        switch (item) {
        case pm::edit::kInsertBeat: return run_edit(kInsertBeat);
        case pm::edit::kAppendBeat: return run_edit(kAppendBeat);
        case pm::edit::kClearBeat: return run_edit(kClearBeat);
        case pm::edit::kDeleteBeat: return run_edit(kDeleteBeat);
        case pm::edit::kCopyLine: return run_edit(kCopyLine);
        case pm::edit::kMoveLine: return run_edit(kMoveLine);
        case pm::edit::kOffsetLine: return run_edit(-1);
        case pm::edit::kClearLine: return run_edit(kClearLine);
        // These three reuse the Alt-key handlers for Y, Z and X.
        case pm::edit::kSortLines: return on_alt_key(scan('Y'));
        case pm::edit::kCopyPattern: return on_alt_key(scan('Z'));
        case pm::edit::kClearPattern: return on_alt_key(scan('X'));
        default: return ui::kStay;
        }
    case pm::kSettings: {
        const PatternDialogs& d = dialogs_;
        // The table is indexed by item: null entries are items that open no dialog, and items past
        // its end do nothing.
        const PatternDialogs::Dialog* table[] = {
            &d.pattern_meter, &d.swing, &d.scalings, &d.program_sets, &d.kit_editor, &d.copy_kit, nullptr,
            &d.set_all_channels, &d.set_all_ports, nullptr, &d.loudness, nullptr,
            &d.metronome, &d.input_port, &d.thru, &d.start_stop, &d.clock};
        if (item < static_cast<int>(std::size(table)) && table[item]) return run_dialog(*table[item]);
        return ui::kStay;
    }
    case pm::kOptions:
        switch (item) {
        case pm::options::kStartAtMeasure:
        case pm::options::kStartAtBeat:
        // The three start-at entries are consecutive, so item - kStartAtMeasure gives 0 to 2.
        case pm::options::kStartAtDivision: set_start_play_at(item - pm::options::kStartAtMeasure); break;
        case pm::options::kAutoFill:
            s.auto_fill_enabled = s.auto_fill_enabled ? 0 : 1;
            set_mark(mb, pm::kOptions, item, s.auto_fill_enabled != 0);
            break;
        case pm::options::kProgramSets: {
            int16_t& on = ctx().play_settings.program_sets_enabled;
            on = on ? 0 : 1;
            set_mark(mb, pm::kOptions, item, on != 0);
            break;
        }
        case pm::options::kRecording:
        case pm::options::kExternalControl: {
            // Recording and external control exclude each other.
            const bool recording = item == pm::options::kRecording;
            int16_t& on = recording ? mc.recording_enabled : mc.external_control_enabled;
            on = on ? 0 : 1;
            // Switching one on clears the other, while switching one off leaves the other alone;
            // both marks are then rewritten from the settings.
            if (on) (recording ? mc.external_control_enabled : mc.recording_enabled) = 0;
            set_mark(mb, pm::kOptions, pm::options::kRecording, mc.recording_enabled != 0);
            set_mark(mb, pm::kOptions, pm::options::kExternalControl, mc.external_control_enabled != 0);
            break;
        }
        case pm::options::kControlOptions: return run_dialog(dialogs_.control_options);
        default: break;
        }
        return ui::kStay;
    case pm::kDisplay:
        // Items up to kMuteSolo select a line mode, and the ball entries map to modes 0 to 2.
        if (item <= pm::display::kMuteSolo) set_line_info_mode(item);
        if (item >= pm::display::kBallOff && item <= pm::display::kBallOnDivision)
            set_ball_mode(item - pm::display::kBallOff);
        if (item == pm::display::kColors) return run_dialog(dialogs_.display_colors);
        ui::present(tk_);
        return ui::kStay;
    default: return ui::kStay;
    }
}

// Dialogs close through dbox_close, which redraws what they changed.
ui::NextPage PatternPage::run_dialog(const PatternDialogs::Dialog& dialog) {
    stop_playback(pb_);
    // An empty dialog is skipped, but playback is still stopped and the screen presented.
    if (dialog) dialog(tk_);
    ui::present(tk_);
    return ui::kStay;
}

// An Edit menu grid operation; kind -1 is "Offset a Line".
ui::NextPage PatternPage::run_edit(int kind) {
    // The callback lets the edit dialog ask this page which grid cell is under the pointer.
    const CellAtPointer cell = [this] { return cell_at_pointer(); };
    // A negative kind runs the offset dialog; other kinds go to edit_by_click.
    if (kind < 0) return run_dialog([cell](ui::Toolkit& tk) { return offset_line_dialog(tk, cell); });
    return run_dialog([kind, cell](ui::Toolkit& tk) { return edit_by_click(tk, kind, cell); });
}

void PatternPage::set_loudness_index(int index) {
    ctx().settings.loudness_index = static_cast<int16_t>(index);
    draw_loudness_marker();
}

void PatternPage::set_line_info_mode(int mode) {
    ctx().settings.line_info_mode = static_cast<int16_t>(mode);
    // The radio group has kLineInfoModes entries starting at kLineNames.
    set_radio(tk_.mbar, pm::kDisplay, pm::display::kLineNames, kLineInfoModes, mode);
    draw_line_column();
}

void PatternPage::set_start_play_at(int value) {
    ctx().play_settings.start_play_at = static_cast<int16_t>(value);
    set_radio(tk_.mbar, pm::kOptions, pm::options::kStartAtMeasure, 3, value);
}

void PatternPage::set_ball_mode(int mode) {
    ctx().settings.ball_mode = static_cast<int16_t>(mode);
    set_radio(tk_.mbar, pm::kDisplay, pm::display::kBallOff, 3, mode);
}

// Any muted line: all unmuted; none: all twenty muted.
void PatternPage::toggle_mute_all() {
    Pattern& pattern = current();
    bool any = false;
    // any stays true after the first muted line, and the second loop then writes the same value to
    // every line.
    for (const PatternLine& line : pattern.lines) any = any || line.muted;
    for (PatternLine& line : pattern.lines) line.muted = any ? 0 : 1;
    ctx().settings.work_changed = 1;
    // Only the mute/solo view shows the change, so the column is redrawn only in that mode.
    if (ctx().settings.line_info_mode == kShowMuteSolo) draw_line_column();
    ui::present(tk_);
}

ui::NextPage PatternPage::load_document() {
    stop_playback(pb_);
    // When ask_save_work is set and returns false, the load is dropped.
    if (services_.ask_save_work && !services_.ask_save_work("Load")) return ui::kStay;
    // A result of 1 is a successful load; any other result only presents the screen.
    if (file_command(tk_, FILE_LOAD_DOCUMENT, services_.files) == 1) {
        // A document brings its own colours and settings: the bar's marks too.
        tk_.color_foreground = ctx().settings.color_foreground;
        tk_.color_background = ctx().settings.color_background;
        ui::use_normal_colours(tk_);
        // The menu bar is rebuilt so its marks reflect the loaded settings, and then everything is
        // redrawn.
        ui::mbar_build(tk_);
        redraw(nullptr, kRedrawAll);
    }
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage PatternPage::file_dialog(int kind) {
    stop_playback(pb_);
    file_command(tk_, kind, services_.files);
    ui::present(tk_);
    return ui::kStay;
}

ui::NextPage PatternPage::go_to_page(PageId page, std::string_view ask_label) {
    stop_playback(pb_);
    // The save prompt runs only when a label is given, as for Load MIDI; declining it keeps this
    // page.
    if (!ask_label.empty() && services_.ask_save_work && !services_.ask_save_work(ask_label)) return ui::kStay;
    return page;
}

}  // namespace kadenzo::pattern
