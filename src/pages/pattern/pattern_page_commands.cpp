// Keys and menu entries of the pattern page: one command table serves the
// bar and the Alt keys (the Edit menu's operations, the file commands, the
// settings dialogs, the options and display marks, the moves to other pages);
// Tab, Space and the function keys set the loudness and play.
#include "dialogs/pattern/pattern_dialogs.h"
#include "pages/pattern/pattern_page.h"
#include "pages/pattern/pattern_page_layout.h"
#include "platform/keys.h"
#include "engine/transport.h"
#include "shell/commands.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo::pattern {

namespace {

namespace pm = ui::pattern_menu;

void set_mark(ui::MenuBar& mb, int m, int item, bool on) {
    // mbar_flip toggles the mark, so it is called only when the state differs. Setting the same
    // value twice leaves the mark as it is.
    if (mb.checked(m, item) != on) ui::mbar_flip(mb, m, item, ui::MENU_CHECKED);
}

// One mark in a group of entries first..first + count - 1.
void set_radio(ui::MenuBar& mb, int m, int first, int count, int chosen) {
    // For example, with count 5 and chosen 2, the third entry is marked and the other four are
    // cleared. A chosen value outside 0..count-1 clears all of them.
    for (int i = 0; i < count; ++i) set_mark(mb, m, first + i, i == chosen);
}

}  // namespace

ui::NextPage PatternPage::on_key(int code, bool extended) {
    // The command table is checked before anything else. Any key that matches a row, including the
    // plain digits '1' to '5', runs that row's action and skips the handling below.
    if (const auto* command = ui::command_for_key(commands(), {code, extended})) return command->action(*this);
    Settings& s = ctx().settings;
    if (!extended) {
        // This steps up with wrap-around: with N steps, index N-1 goes to 0.
        if (code == platform::KEY_TAB) set_loudness_index((s.loudness_index + 1) % kLoudnessSteps);
        if (code == platform::KEY_SPACE) transport(pb_, TransportCommand::play_stop);
        // Every plain key that is not in the table, including ones with no effect, still presents
        // the picture.
        ui::present(tk_);
        return ui::kStay;
    }
    if (code == platform::SCAN_SHIFT_TAB) {
        // Adding kLoudnessSteps - 1 before the modulo keeps the value non-negative: index 0 goes
        // to kLoudnessSteps - 1.
        set_loudness_index((s.loudness_index + kLoudnessSteps - 1) % kLoudnessSteps);
    } else if (code >= platform::SCAN_F1 && code < platform::SCAN_F1 + kLoudnessSteps) {
        // F1 gives index 0, and the following function keys give the next indices, up to
        // kLoudnessSteps - 1.
        set_loudness_index(code - platform::SCAN_F1);
    } else {
        // Other extended keys return without presenting.
        return ui::kStay;
    }
    ui::present(tk_);
    return ui::kStay;
}

// The rows of the command table, one group per menu. Members of a nested
// class, so that the actions may call the page's private members.
struct PatternPage::CommandRows {
    using P = PatternPage;
    using C = ui::Command<P>;

    // Rows whose key is {} have no Alt key and are reached only from the menu bar.
    static constexpr auto files() {
        using ui::alt_key;
        return std::array{
            C{pm::kFiles, pm::files::kLoadDocument, alt_key('L'), [](P& p) { return p.load_document(); }},
            C{pm::kFiles, pm::files::kLoadDrumKit, alt_key('H'), [](P& p) { return p.run_dialog(p.dialogs_.load_kit); }},
            C{pm::kFiles, pm::files::kLoadMidiFile, alt_key('E'), [](P& p) { return p.load_midi_file(); }},
            C{pm::kFiles, pm::files::kLoadScore, {}, [](P& p) { return p.file_dialog(FILE_LOAD_SCORE); }},
            C{pm::kFiles, pm::files::kSaveDocument, alt_key('S'), [](P& p) { return p.file_dialog(FILE_SAVE_DOCUMENT); }},
            C{pm::kFiles, pm::files::kSaveDrumKit, alt_key('N'), [](P& p) { return p.run_dialog(p.dialogs_.save_kit); }},
            C{pm::kFiles, pm::files::kSaveMidiFile, alt_key('F'),
              [](P& p) { return p.run_dialog(p.dialogs_.save_midi_file); }},
            C{pm::kFiles, pm::files::kSaveScore, {}, [](P& p) { return p.file_dialog(FILE_SAVE_SCORE); }},
            C{pm::kFiles, pm::files::kSaveAudio, {}, [](P& p) { return p.file_dialog(FILE_SAVE_AUDIO); }},
            C{pm::kFiles, pm::files::kDeleteFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.delete_files); }},
            C{pm::kFiles, pm::files::kRenameFiles, {}, [](P& p) { return p.run_dialog(p.dialogs_.rename_files); }},
            C{pm::kFiles, pm::files::kInterfaces, {}, [](P& p) { return p.go_to_page(PageId::interface); }},
            C{pm::kFiles, pm::files::kQuit, alt_key('Q'), [](P& p) { return p.quit(); }},
        };
    }

    // Every row here goes through run_dialog, so playback stops first. The Offset row passes -1,
    // which run_edit turns into the offset dialog instead of a click edit.
    static constexpr auto edit() {
        using ui::alt_key;
        return std::array{
            C{pm::kEdit, pm::edit::kInsertBeat, alt_key('I'), [](P& p) { return p.run_edit(kInsertBeat); }},
            C{pm::kEdit, pm::edit::kAppendBeat, alt_key('A'), [](P& p) { return p.run_edit(kAppendBeat); }},
            C{pm::kEdit, pm::edit::kClearBeat, alt_key('C'), [](P& p) { return p.run_edit(kClearBeat); }},
            C{pm::kEdit, pm::edit::kDeleteBeat, alt_key('D'), [](P& p) { return p.run_edit(kDeleteBeat); }},
            C{pm::kEdit, pm::edit::kCopyLine, alt_key('P'), [](P& p) { return p.run_edit(kCopyLine); }},
            C{pm::kEdit, pm::edit::kMoveLine, alt_key('B'), [](P& p) { return p.run_edit(kMoveLine); }},
            C{pm::kEdit, pm::edit::kOffsetLine, alt_key('O'), [](P& p) { return p.run_edit(-1); }},
            C{pm::kEdit, pm::edit::kClearLine, alt_key('R'), [](P& p) { return p.run_edit(kClearLine); }},
            C{pm::kEdit, pm::edit::kSortLines, alt_key('Y'),
              [](P& p) { return p.run_dialog([](ui::ProgramToolkit& tk) { return sort_lines_dialog(tk); }); }},
            C{pm::kEdit, pm::edit::kCopyPattern, alt_key('Z'),
              [](P& p) { return p.run_dialog([](ui::ProgramToolkit& tk) { return copy_pattern_dialog(tk); }); }},
            C{pm::kEdit, pm::edit::kClearPattern, alt_key('X'),
              [](P& p) { return p.run_dialog([](ui::ProgramToolkit& tk) { return clear_dialog(tk, ClearWhat::pattern); }); }},
        };
    }

    // Every row opens a dialog held in dialogs_. A slot that is empty leaves only the stop and the
    // present.
    static constexpr auto settings() {
        using ui::alt_key;
        namespace ps = pm::settings;
        return std::array{
            C{pm::kSettings, ps::kPatternMeter, alt_key('T'), [](P& p) { return p.run_dialog(p.dialogs_.pattern_meter); }},
            C{pm::kSettings, ps::kSwing, alt_key('W'), [](P& p) { return p.run_dialog(p.dialogs_.swing); }},
            C{pm::kSettings, ps::kScalings, alt_key('G'), [](P& p) { return p.run_dialog(p.dialogs_.scalings); }},
            C{pm::kSettings, ps::kProgramSets, {}, [](P& p) { return p.run_dialog(p.dialogs_.program_sets); }},
            C{pm::kSettings, ps::kDrumKit, alt_key('K'), [](P& p) { return p.run_dialog(p.dialogs_.kit_editor); }},
            C{pm::kSettings, ps::kCopyDrumKit, {}, [](P& p) { return p.run_dialog(p.dialogs_.copy_kit); }},
            C{pm::kSettings, ps::kSetAllChannels, {}, [](P& p) { return p.run_dialog(p.dialogs_.set_all_channels); }},
            C{pm::kSettings, ps::kSetAllPorts, {}, [](P& p) { return p.run_dialog(p.dialogs_.set_all_ports); }},
            C{pm::kSettings, ps::kLoudness, alt_key('V'), [](P& p) { return p.run_dialog(p.dialogs_.loudness); }},
            C{pm::kSettings, ps::kMetronome, {}, [](P& p) { return p.run_dialog(p.dialogs_.metronome); }},
            C{pm::kSettings, ps::kInputPort, {}, [](P& p) { return p.run_dialog(p.dialogs_.input_port); }},
            C{pm::kSettings, ps::kThru, {}, [](P& p) { return p.run_dialog(p.dialogs_.thru); }},
            C{pm::kSettings, ps::kStartStop, {}, [](P& p) { return p.run_dialog(p.dialogs_.start_stop); }},
            C{pm::kSettings, ps::kClock, {}, [](P& p) { return p.run_dialog(p.dialogs_.clock); }},
        };
    }

    // Alt-1 to Alt-3 set one of three start points. The other rows flip options or open the
    // control options dialog.
    static constexpr auto options() {
        using ui::alt_digit_key;
        namespace po = pm::options;
        return std::array{
            C{pm::kOptions, po::kStartAtMeasure, alt_digit_key(1), [](P& p) { p.set_start_play_at(StartPlayAt::measure); return p.shown(); }},
            C{pm::kOptions, po::kStartAtBeat, alt_digit_key(2), [](P& p) { p.set_start_play_at(StartPlayAt::beat); return p.shown(); }},
            C{pm::kOptions, po::kStartAtDivision, alt_digit_key(3), [](P& p) { p.set_start_play_at(StartPlayAt::division); return p.shown(); }},
            C{pm::kOptions, po::kAutoFill, ui::alt_key('J'), [](P& p) { return p.flip_auto_fill(); }},
            C{pm::kOptions, po::kProgramSets, {}, [](P& p) { return p.flip_program_sets(); }},
            C{pm::kOptions, po::kRecording, {}, [](P& p) { return p.flip_control(true); }},
            C{pm::kOptions, po::kExternalControl, {}, [](P& p) { return p.flip_control(false); }},
            C{pm::kOptions, po::kControlOptions, {}, [](P& p) { return p.run_dialog(p.dialogs_.control_options); }},
            // Not on the bar.
            C{ui::kNoMenu, -1, ui::alt_key('M'), [](P& p) { p.toggle_mute_all(); return ui::kStay; }},
        };
    }

    // The mode numbers 0..4 follow the entry order from kLineNames, and the ball modes 0..2 follow
    // from kBallOff, as set_radio counts them.
    static constexpr auto display() {
        using ui::char_key;
        namespace pd = pm::display;
        return std::array{
            C{pm::kDisplay, pd::kLineNames, char_key('1'), [](P& p) { p.set_line_info_mode(0); return p.shown(); }},
            C{pm::kDisplay, pd::kChannelKey, char_key('2'), [](P& p) { p.set_line_info_mode(1); return p.shown(); }},
            C{pm::kDisplay, pd::kOutputPort, char_key('3'), [](P& p) { p.set_line_info_mode(2); return p.shown(); }},
            C{pm::kDisplay, pd::kAutoFill, char_key('4'), [](P& p) { p.set_line_info_mode(3); return p.shown(); }},
            C{pm::kDisplay, pd::kMuteSolo, char_key('5'), [](P& p) { p.set_line_info_mode(4); return p.shown(); }},
            C{pm::kDisplay, pd::kBallOff, {}, [](P& p) { p.set_ball_mode(0); return p.shown(); }},
            C{pm::kDisplay, pd::kBallOnBeat, {}, [](P& p) { p.set_ball_mode(1); return p.shown(); }},
            C{pm::kDisplay, pd::kBallOnDivision, {}, [](P& p) { p.set_ball_mode(2); return p.shown(); }},
            C{pm::kDisplay, pd::kColors, {}, [](P& p) { return p.run_dialog(p.dialogs_.display_colors); }},
        };
    }
};

std::span<const ui::Command<PatternPage>> PatternPage::commands() {
    using R = CommandRows;
    // The table is built at compile time and kept in a static, in the order files, page moves for
    // the Page menu, edit, settings, options, display. The same span serves both the bar and the
    // keys.
    static constexpr auto table = ui::join_rows(R::files(), ui::page_move_rows<PatternPage, &PatternPage::go_to_page>(pm::kPage),
                                                R::edit(), R::settings(), R::options(), R::display());
    return table;
}

// Dialogs close through dbox_close, which redraws what they changed.
ui::NextPage PatternPage::run_dialog(const PatternDialogs::Dialog& dialog) {
    // Playback is stopped before any dialog opens. An empty dialog is skipped, but the picture is
    // still presented.
    stop_playback(pb_);
    if (dialog) dialog(tk_);
    ui::present(tk_);
    return ui::kStay;
}

// An Edit menu grid operation; kind -1 is "Offset a Line".
ui::NextPage PatternPage::run_edit(int kind) {
    // The dialog gets a callable rather than a fixed cell, so it can ask for the cell under the
    // pointer at the moment it reads the mouse.
    const CellAtPointer cell = [this] { return cell_at_pointer(); };
    if (kind < 0) return run_dialog([cell](ui::ProgramToolkit& tk) { return offset_line_dialog(tk, cell); });
    return run_dialog([kind, cell](ui::ProgramToolkit& tk) { return edit_by_click(tk, kind, cell); });
}

void PatternPage::set_loudness_index(int index) {
    // This does not present the picture; callers such as on_key present it afterwards.
    ctx().settings.loudness_index = static_cast<int16_t>(index);
    draw_loudness_marker();
}

void PatternPage::set_line_info_mode(int mode) {
    ctx().settings.line_info_mode = static_cast<int16_t>(mode);
    // The radio group has kLineInfoModes entries starting at kLineNames. The line column is then
    // redrawn for the new mode.
    set_radio(tk_.mbar, pm::kDisplay, pm::display::kLineNames, kLineInfoModes, mode);
    draw_line_column();
}

void PatternPage::set_start_play_at(StartPlayAt at) {
    ctx().play_settings.set_start_at(at);
    // The enum's integer value indexes three entries from kStartAtMeasure, so measure, beat and
    // division must keep the menu's order.
    set_radio(tk_.mbar, pm::kOptions, pm::options::kStartAtMeasure, 3, static_cast<int>(at));
}

void PatternPage::set_ball_mode(int mode) {
    ctx().settings.ball_mode = static_cast<int16_t>(mode);
    // Only the mode and its mark change; nothing is redrawn here.
    set_radio(tk_.mbar, pm::kDisplay, pm::display::kBallOff, 3, mode);
}

ui::NextPage PatternPage::flip_auto_fill() {
    int16_t& on = ctx().settings.auto_fill_enabled;
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    on = on ? 0 : 1;
    set_mark(tk_.mbar, pm::kOptions, pm::options::kAutoFill, on != 0);
    return ui::kStay;
}

ui::NextPage PatternPage::flip_program_sets() {
    // This setting is kept in play_settings, not in settings like auto fill.
    int16_t& on = ctx().play_settings.program_sets_enabled;
    on = on ? 0 : 1;
    set_mark(tk_.mbar, pm::kOptions, pm::options::kProgramSets, on != 0);
    return ui::kStay;
}

// Recording and external control exclude each other.
ui::NextPage PatternPage::flip_control(bool recording) {
    MidiControl& mc = ctx().mctrl;
    int16_t& on = recording ? mc.recording_enabled : mc.external_control_enabled;
    on = on ? 0 : 1;
    // Turning one on clears the other; turning one off leaves the other unchanged. For example,
    // with recording on, choosing external control sets external to 1 and recording to 0. Both
    // marks are then synced to the stored values.
    if (on) (recording ? mc.external_control_enabled : mc.recording_enabled) = 0;
    set_mark(tk_.mbar, pm::kOptions, pm::options::kRecording, mc.recording_enabled != 0);
    set_mark(tk_.mbar, pm::kOptions, pm::options::kExternalControl, mc.external_control_enabled != 0);
    return ui::kStay;
}

// Any muted line: all unmuted; none: all twenty muted.
void PatternPage::toggle_mute_all() {
    Pattern& pattern = current();
    bool any = false;
    for (const PatternLine& line : pattern.lines) any = any || line.muted;
    for (PatternLine& line : pattern.lines) line.muted = any ? 0 : 1;
    // The edit is marked as unsaved work. The line column is redrawn only when it is showing mute
    // and solo.
    ctx().settings.work_changed = 1;
    if (ctx().settings.line_info_mode == kShowMuteSolo) draw_line_column();
    ui::present(tk_);
}

ui::NextPage PatternPage::load_midi_file() {
    stop_playback(pb_);
    // Without an ask_save_work service the page goes straight to loading; a false answer stays on
    // this page.
    if (services_.ask_save_work && !services_.ask_save_work("Load MIDI")) return ui::kStay;
    return PageId::midi_load;
}

ui::NextPage PatternPage::go_to_page(PageId page) {
    // Playback stops before the page is left.
    stop_playback(pb_);
    return page;
}

ui::NextPage PatternPage::quit() {
    stop_playback(pb_);
    // If no quit service is set, or it returns, the page stays.
    if (services_.quit_command) services_.quit_command();
    return ui::kStay;
}

ui::NextPage PatternPage::shown() {
    // This is used by actions that change marks or drawing and need the picture presented before
    // staying.
    ui::present(tk_);
    return ui::kStay;
}

}  // namespace kadenzo::pattern
