// Initial check marks and enablement rules of the pages' menus, read from
// the document, the score view and the open interface driver.
#include "shell/menu_rules.h"

#include <algorithm>

#include "shell/menu_ids.h"

namespace kadenzo::ui {
namespace {


uint8_t* status_of(MenuBar& mb, int m, int item) {
    // Any menu or item outside the bar yields null, so every setter below silently does nothing on
    // bad indices.
    if (m < 0 || m >= mb.count || item < 0 || item >= mb.menu[m].item_count) return nullptr;
    return &mb.menu[m].status[item];
}

void set_bit(MenuBar& mb, int m, int item, uint8_t bit, bool on) {
    // Only `bit` is set or cleared; the other status bits are kept.
    if (uint8_t* s = status_of(mb, m, item)) *s = static_cast<uint8_t>(on ? (*s | bit) : (*s & ~bit));
}

void set_mark(MenuBar& mb, int m, int item, bool on) { set_bit(mb, m, item, MENU_CHECKED, on); }
void set_enabled(MenuBar& mb, int m, int item, bool on) { set_bit(mb, m, item, MENU_ENABLED, on); }
void set_status(MenuBar& mb, int m, int item, uint8_t status) {
    // Replaces the whole status byte, unlike set_bit.
    if (uint8_t* s = status_of(mb, m, item)) *s = status;
}

// A toggle that only exists with an interface: enabled and marked by its
// setting when one is open, plain disabled otherwise.
uint8_t interface_toggle(bool configured, int16_t setting) {
    if (!configured) return MENU_DISABLED;
    return MENU_ENABLED_TOGGLE | (setting ? MENU_CHECKED : 0);
}

void pattern_marks(const Context& ctx, MenuBar& mb) {
    using namespace pattern_menu;
    // Only values from measure to division get a mark; anything else leaves the group unmarked.
    // These functions only set marks, they never clear them.
    const StartPlayAt start_at = ctx.play_settings.start_at();
    if (start_at >= StartPlayAt::measure && start_at <= StartPlayAt::division)
        set_mark(mb, kOptions, options::kStartAtMeasure + static_cast<int>(start_at), true);
    const int line_mode = ctx.settings.line_info_mode;
    if (line_mode >= 0 && line_mode <= 4) set_mark(mb, kDisplay, display::kLineNames + line_mode, true);
    const int ball = ctx.settings.ball_mode;
    if (ball >= 0 && ball <= 2) set_mark(mb, kDisplay, display::kBallOff + ball, true);
    set_mark(mb, kOptions, options::kAutoFill, ctx.settings.auto_fill_enabled);
    set_mark(mb, kOptions, options::kProgramSets, ctx.play_settings.program_sets_enabled);
    set_mark(mb, kOptions, options::kRecording, ctx.mctrl.recording_enabled);
    set_mark(mb, kOptions, options::kExternalControl, ctx.mctrl.external_control_enabled);
}

void score_marks(const Context& ctx, MenuBar& mb) {
    using namespace score_menu;
    const PlayRange range = ctx.play_settings.range();
    if (range >= PlayRange::all && range <= PlayRange::section)
        set_mark(mb, kOptions, options::kPlayAll + static_cast<int>(range), true);
    set_mark(mb, kOptions, options::kLoop, ctx.play_settings.loop_play);
    set_mark(mb, kOptions, options::kAutoFill, ctx.settings.auto_fill_enabled);
    set_mark(mb, kOptions, options::kProgramSets, ctx.play_settings.program_sets_enabled);
    set_mark(mb, kOptions, options::kExternalControl, ctx.mctrl.external_control_enabled);
    set_mark(mb, kDisplay, display::kScrollDuringPlay, ctx.play_settings.follow_play);
}

void pattern_interface_rules(const Context& ctx, MenuBar& mb) {
    using namespace pattern_menu;
    const InterfaceDriver* drv = configured_interface(ctx);
    const uint8_t action = drv ? MENU_ACTION : MENU_DISABLED;
    // Each interface setting first gets a whole new status. set_enabled below can then only narrow
    // it, so the set_status calls must come first or they would undo the narrowing.
    for (int item : {settings::kSetAllPorts, settings::kMetronome, settings::kInputPort, settings::kThru,
                     settings::kStartStop, settings::kClock})
        set_status(mb, kSettings, item, action);
    const bool configured = drv != nullptr;
    set_status(mb, kOptions, options::kRecording, interface_toggle(configured, ctx.mctrl.recording_enabled));
    set_status(mb, kOptions, options::kExternalControl,
               interface_toggle(configured, ctx.mctrl.external_control_enabled));
    if (!drv) return;
    const bool has_input = drv->input_port_count > 0;
    // Set All Ports needs at least two outputs. Thru, Recording and External Control need an
    // input, and choosing an input port needs at least two.
    if (drv->output_port_count < 2) set_enabled(mb, kSettings, settings::kSetAllPorts, false);
    if (!has_input) {
        set_enabled(mb, kSettings, settings::kThru, false);
        set_enabled(mb, kOptions, options::kRecording, false);
        set_enabled(mb, kOptions, options::kExternalControl, false);
    }
    if (drv->input_port_count < 2) set_enabled(mb, kSettings, settings::kInputPort, false);
}

void score_interface_rules(const Context& ctx, MenuBar& mb) {
    using namespace score_menu;
    const InterfaceDriver* drv = configured_interface(ctx);
    const uint8_t action = drv ? MENU_ACTION : MENU_DISABLED;
    // This loop covers kMetronome to kClock, Thru included, because the values are consecutive.
    for (int item = settings::kMetronome; item <= settings::kClock; ++item) set_status(mb, kSettings, item, action);
    set_status(mb, kOptions, options::kExternalControl,
               interface_toggle(drv != nullptr, ctx.mctrl.external_control_enabled));
    if (!drv) return;
    if (drv->input_port_count == 0) {
        set_enabled(mb, kSettings, settings::kThru, false);
        set_enabled(mb, kOptions, options::kExternalControl, false);
    }
    if (drv->input_port_count < 2) set_enabled(mb, kSettings, settings::kInputPort, false);
}

}  // namespace

const InterfaceDriver* configured_interface(const Context& ctx) {
    const int active = ctx.drv.active_driver;
    // Null unless driver_ready is exactly 1 and the active index lies in 0..kDriverRecords-1.
    if (ctx.drv.driver_ready != 1 || active < 0 || active >= kDriverRecords) return nullptr;
    return &ctx.drv.records[active];
}

void set_initial_marks(const Context& ctx, MenuBar& mb) {
    // Pages other than pattern and score get no marks and no rules.
    if (mb.page == PageId::pattern) pattern_marks(ctx, mb);
    if (mb.page == PageId::score) score_marks(ctx, mb);
}

void apply_menu_rules(const Context& ctx, MenuBar& mb) {
    if (mb.page == PageId::pattern) pattern_menu_rules(ctx, mb);
    if (mb.page == PageId::score) score_menu_rules(ctx, mb);
}

void pattern_menu_rules(const Context& ctx, MenuBar& mb) {
    using namespace pattern_menu;
    // Clamping keeps a bad current_pattern from indexing past the patterns.
    const Pattern& p = ctx.patterns[std::clamp<int>(ctx.settings.current_pattern, 0, kPatternCount - 1)];
    const int beats = p.beats_per_measure;
    // Adding a beat needs room in both limits. For example, with 3 beats of 4 divisions, (3 + 1) *
    // 4 = 16 must not exceed kMaxMeasureDivisions, and 3 must be below kMaxBeats.
    const bool can_grow = beats < kMaxBeats && (beats + 1) * p.divisions_per_beat <= kMaxMeasureDivisions;
    set_enabled(mb, kEdit, edit::kInsertBeat, can_grow);
    set_enabled(mb, kEdit, edit::kAppendBeat, can_grow);
    // Delete Beat is disabled only at exactly one beat.
    set_enabled(mb, kEdit, edit::kDeleteBeat, beats != 1);
    const bool has_notes = p.note_count > 0;
    for (int item : {edit::kClearBeat, edit::kCopyLine, edit::kMoveLine, edit::kOffsetLine, edit::kClearLine,
                     edit::kClearPattern})
        set_enabled(mb, kEdit, item, has_notes);
    pattern_interface_rules(ctx, mb);
}

void score_menu_rules(const Context& ctx, MenuBar& mb) {
    using namespace score_menu;
    const Score& score = ctx.score;
    const int count = score.measure_count;
    // Insert and Append need a free slot. Delete is disabled once the count is down to the visible
    // width.
    set_enabled(mb, kEdit, edit::kInsertMeasures, count < kMeasureSlots);
    set_enabled(mb, kEdit, edit::kAppendMeasures, count < kMeasureSlots);
    set_enabled(mb, kEdit, edit::kDeleteMeasures, count != kVisibleMeasures);
    // Going to the beginning is the Home key: it has nothing to do when the
    // view already shows measure 1 in its first column and pattern 1 in its top row.
    set_enabled(mb, kEdit, edit::kGoToBeginning, !(score.first_measure == 0 && score.first_row == 0));
    // For example, with 32 visible and 40 measures, any first_measure of 8 or more already shows
    // the end.
    const bool shows_end = count == kVisibleMeasures || score.first_measure >= count - kVisibleMeasures;
    set_enabled(mb, kEdit, edit::kGoToEnd, !shows_end);
    score_interface_rules(ctx, mb);
}

}  // namespace kadenzo::ui
