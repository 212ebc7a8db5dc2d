// The check marks a bar starts with and the enablement rules of the pattern
// and score pages: tables of document states and the entries they leave
// enabled, marked or disabled.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/note_store.h"
#include "menu_test_util.h"
#include "shell/menu_ids.h"
#include "shell/menu_rules.h"
#include "shell/menu_tables.h"

namespace kadenzo::ui {
namespace {

namespace P = pattern_menu;
namespace S = score_menu;

using Entry = std::pair<int, int>;  // menu, entry
using Entries = std::set<Entry>;

using MenuRules = test::MenuTest;

// Gathers every (menu, entry) pair marked checked, across all count menus and each menu's
// item_count entries. A row is then compared with the whole set of marks, so an extra mark fails
// as surely as a missing one.
Entries checked_entries(const MenuBar& mb) {
    Entries out;
    for (int m = 0; m < mb.count; ++m)
        for (int j = 0; j < mb.menu[m].item_count; ++j)
            if (mb.checked(m, j)) out.insert({m, j});
    return out;
}

// Only the watched entries are tested and the rest of the bar is ignored, so a row names just
// which watched entries are on.
Entries enabled_among(const MenuBar& mb, const Entries& watched) {
    Entries out;
    for (const Entry& e : watched)
        if (mb.enabled(e.first, e.second)) out.insert(e);
    return out;
}

// Fakes an open interface in driver record 3 with the given port counts. driver_ready must be set
// as well as active_driver: the last pattern row shows that a record without it enables nothing.
// The counts are stored as uint8_t.
void open_interface(Context& ctx, int outputs, int inputs) {
    ctx.drv.records[3].driver_id = 6;
    ctx.drv.records[3].output_port_count = static_cast<uint8_t>(outputs);
    ctx.drv.records[3].input_port_count = static_cast<uint8_t>(inputs);
    ctx.drv.active_driver = 3;
    ctx.drv.driver_ready = 1;
}

// One table row: the page to build, the changes made to a fresh context before building, and the
// exact set of entries that must come out checked.
struct MarkRow {
    std::string what;
    int page;
    std::function<void(Context&)> set_up;
    Entries marked;
};

// Each row builds its bar in a fresh context that shares only the fixture's hooks, so settings
// changed by one row never reach the next.
TEST_F(MenuRules, InitialMarksFollowTheSettings) {
    const std::vector<MarkRow> rows = {
        {"pattern page, start-up settings", 0, [](Context&) {},
         {{P::kOptions, P::options::kStartAtMeasure}, {P::kOptions, P::options::kAutoFill},
          {P::kDisplay, P::display::kChannelKey}, {P::kDisplay, P::display::kBallOnDivision}}},
        {"pattern page, every other choice", 0,
         [](Context& c) {
             // Every setting moves off its start-up value. The start-up marks give way to Start At
             // Division, Mute Solo and Ball Off, Auto Fill loses its mark, and three toggles gain
             // one.
             c.play_settings.start_play_at = 2;
             c.settings.line_info_mode = 4;
             c.settings.ball_mode = 0;
             c.settings.auto_fill_enabled = 0;
             c.play_settings.program_sets_enabled = 1;
             c.mctrl.recording_enabled = 1;
             c.mctrl.external_control_enabled = 1;
         },
         {{P::kOptions, P::options::kStartAtDivision}, {P::kOptions, P::options::kProgramSets},
          {P::kOptions, P::options::kRecording}, {P::kOptions, P::options::kExternalControl},
          {P::kDisplay, P::display::kMuteSolo}, {P::kDisplay, P::display::kBallOff}}},
        {"pattern page, out-of-range modes mark nothing", 0,
         [](Context& c) {
             // Values one past the known choices (start_play_at 3, line_info_mode 5) and one below
             // them (ball_mode -1) leave those groups with no mark at all.
             c.play_settings.start_play_at = 3;
             c.settings.line_info_mode = 5;
             c.settings.ball_mode = -1;
             c.settings.auto_fill_enabled = 0;
         },
         {}},
        {"score page, start-up settings", 1, [](Context&) {},
         {{S::kOptions, S::options::kPlayAll}, {S::kOptions, S::options::kAutoFill},
          {S::kDisplay, S::display::kScrollDuringPlay}}},
        {"score page, every other choice", 1,
         [](Context& c) {
             // play_range_mode 3 moves the mark from Play All to Play Section. follow_play 0
             // removes the Scroll During Play mark.
             c.play_settings.play_range_mode = 3;
             c.play_settings.loop_play = 1;
             c.settings.auto_fill_enabled = 0;
             c.play_settings.program_sets_enabled = 1;
             c.mctrl.external_control_enabled = 1;
             c.mctrl.recording_enabled = 1;  // not on the score page's menus
             c.play_settings.follow_play = 0;
         },
         {{S::kOptions, S::options::kPlaySection}, {S::kOptions, S::options::kLoop},
          {S::kOptions, S::options::kProgramSets}, {S::kOptions, S::options::kExternalControl}}},
        {"librarian: no marks", 2, [](Context& c) { c.mctrl.external_control_enabled = 1; }, {}},
    };
    for (const MarkRow& row : rows) {
        SCOPED_TRACE(row.what);
        Context fresh(ctx->hooks);
        ProgramToolkit local(fresh, kit, platform);
        row.set_up(fresh);
        // The page is written after set_up, so a row's lambda cannot change which bar gets built.
        fresh.settings.current_page = static_cast<int16_t>(row.page);
        mbar_build(local);
        EXPECT_EQ(checked_entries(local.mbar), row.marked);
    }
}

// --- Pattern page ---

const Entries kPatternWatched = {
    {P::kEdit, P::edit::kInsertBeat},      {P::kEdit, P::edit::kAppendBeat},
    {P::kEdit, P::edit::kClearBeat},       {P::kEdit, P::edit::kDeleteBeat},
    {P::kEdit, P::edit::kCopyLine},        {P::kEdit, P::edit::kMoveLine},
    {P::kEdit, P::edit::kOffsetLine},      {P::kEdit, P::edit::kClearLine},
    {P::kEdit, P::edit::kSortLines},       {P::kEdit, P::edit::kCopyPattern},
    {P::kEdit, P::edit::kClearPattern},    {P::kSettings, P::settings::kSetAllChannels},
    {P::kSettings, P::settings::kSetAllPorts}, {P::kSettings, P::settings::kLoudness},
    {P::kSettings, P::settings::kMetronome},   {P::kSettings, P::settings::kInputPort},
    {P::kSettings, P::settings::kThru},        {P::kSettings, P::settings::kStartStop},
    {P::kSettings, P::settings::kClock},       {P::kOptions, P::options::kRecording},
    {P::kOptions, P::options::kExternalControl}, {P::kOptions, P::options::kControlOptions},
};

// Entries enabled whatever the pattern and the interface.
const Entries kPatternAlways = {
    {P::kEdit, P::edit::kSortLines}, {P::kEdit, P::edit::kCopyPattern},
    {P::kSettings, P::settings::kSetAllChannels}, {P::kSettings, P::settings::kLoudness},
    {P::kOptions, P::options::kControlOptions}};
// Insert and append beat stay on while one more beat keeps the pattern within 32 beats and 64
// divisions. 31 x 2 grows to 32 x 2 = 64 and is allowed; 16 x 4 would reach 17 x 4 = 68 and is
// not.
const Entries kGrow = {{P::kEdit, P::edit::kInsertBeat}, {P::kEdit, P::edit::kAppendBeat}};
// Delete beat is off in the 1 x 8 row, where the last beat cannot go, and on in every other row.
const Entries kDelete = {{P::kEdit, P::edit::kDeleteBeat}};
// These entries need a note in the current pattern; notes in another pattern do not turn them on.
const Entries kNotes = {{P::kEdit, P::edit::kClearBeat}, {P::kEdit, P::edit::kCopyLine},
                        {P::kEdit, P::edit::kMoveLine},  {P::kEdit, P::edit::kOffsetLine},
                        {P::kEdit, P::edit::kClearLine}, {P::kEdit, P::edit::kClearPattern}};
// These come on with any open interface, even a single output with no input.
const Entries kTimeAndClock = {{P::kSettings, P::settings::kMetronome},
                               {P::kSettings, P::settings::kStartStop},
                               {P::kSettings, P::settings::kClock}};
// On with two outputs but not with one.
const Entries kPorts = {{P::kSettings, P::settings::kSetAllPorts}};
// On with one input or more.
const Entries kInput = {{P::kSettings, P::settings::kThru}, {P::kOptions, P::options::kRecording},
                        {P::kOptions, P::options::kExternalControl}};
// On with eight inputs but not with one.
const Entries kInputPort = {{P::kSettings, P::settings::kInputPort}};

// Unions the groups, so a row's expected set is written as the groups it enables. An entry
// appearing in two groups counts once.
Entries join(std::initializer_list<Entries> parts) {
    Entries out;
    for (const Entries& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// Changes whichever pattern is current, so a row that also changes current_pattern must do that
// first.
void set_meter(Context& c, int beats, int divisions) {
    c.patterns[c.settings.current_pattern].beats_per_measure = static_cast<int16_t>(beats);
    c.patterns[c.settings.current_pattern].divisions_per_beat = static_cast<int16_t>(divisions);
}

struct RuleRow {
    std::string what;
    std::function<void(Context&)> set_up;
    Entries enabled;
};

// Each row starts from a fresh context on the pattern page. The first row shows the defaults: a 4
// x 4 empty pattern and no interface. The rules run on the bar that mbar_build has just made.
TEST_F(MenuRules, PatternPageEntriesFollowThePatternAndTheInterface) {
    const std::vector<RuleRow> rows = {
        {"4 x 4, empty, no interface", [](Context&) {}, join({kPatternAlways, kGrow, kDelete})},
        {"32 x 1: no more beats", [](Context& c) { set_meter(c, 32, 1); }, join({kPatternAlways, kDelete})},
        {"16 x 4: a beat more would pass 64 divisions", [](Context& c) { set_meter(c, 16, 4); },
         join({kPatternAlways, kDelete})},
        {"31 x 2: a beat more makes exactly 64", [](Context& c) { set_meter(c, 31, 2); },
         join({kPatternAlways, kGrow, kDelete})},
        {"1 x 8: the last beat cannot go", [](Context& c) { set_meter(c, 1, 8); }, join({kPatternAlways, kGrow})},
        {"one note in the current pattern",
         [](Context& c) {
             // An ASSERT inside the lambda returns only from the lambda. If the insert fails, the
             // row's comparison still runs and reports as well.
             c.settings.current_pattern = 7;
             ASSERT_TRUE(insert_note(c, 7, 2, 3, 1, 4, false));
         },
         join({kPatternAlways, kGrow, kDelete, kNotes})},
        {"notes only in another pattern",
         [](Context& c) { ASSERT_TRUE(insert_note(c, 8, 2, 3, 1, 4, false)); },
         join({kPatternAlways, kGrow, kDelete})},
        {"a synthesizer: one output, no input", [](Context& c) { open_interface(c, 1, 0); },
         join({kPatternAlways, kGrow, kDelete, kTimeAndClock})},
        {"two outputs, one input", [](Context& c) { open_interface(c, 2, 1); },
         join({kPatternAlways, kGrow, kDelete, kTimeAndClock, kPorts, kInput})},
        {"eight outputs, eight inputs", [](Context& c) { open_interface(c, 8, 8); },
         join({kPatternAlways, kGrow, kDelete, kTimeAndClock, kPorts, kInput, kInputPort})},
        {"a driver record but none open",
         [](Context& c) {
             // The port counts stay but driver_ready is cleared, and every interface entry goes
             // off, so readiness decides rather than the record.
             open_interface(c, 8, 8);
             c.drv.driver_ready = 0;
         },
         join({kPatternAlways, kGrow, kDelete})},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.what);
        Context fresh(ctx->hooks);
        ProgramToolkit local(fresh, kit, platform);
        row.set_up(fresh);
        fresh.settings.current_page = 0;
        mbar_build(local);
        pattern_menu_rules(fresh, local.mbar);
        EXPECT_EQ(enabled_among(local.mbar, kPatternWatched), row.enabled);
    }
}

// The expected status words are compared whole. With no interface both are 0, even with the
// settings on. With an input, the setting that is on gets 8 on top of 5. Without an input the base
// drops to 4, but the 8 stays with recording, as the row's label says.
TEST_F(MenuRules, RecordingAndExternalControlAreTogglesOnlyWithAnInterface) {
    struct Row {
        std::string what;
        int outputs, inputs;  // -1: no interface
        int16_t recording, external;
        int recording_status, external_status;
    };
    const Row rows[] = {
        {"no interface, settings on", -1, -1, 1, 1, 0, 0},
        {"interface with input, recording on", 1, 1, 1, 0, 5 | 8, 5},
        {"interface with input, external control on", 1, 1, 0, 1, 5, 5 | 8},
        {"interface without input keeps the marks, disabled", 1, 0, 1, 0, 4 | 8, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Context fresh(ctx->hooks);
        ProgramToolkit local(fresh, kit, platform);
        // Rows with -1 skip open_interface and leave no interface at all.
        if (row.outputs >= 0) open_interface(fresh, row.outputs, row.inputs);
        fresh.mctrl.recording_enabled = row.recording;
        fresh.mctrl.external_control_enabled = row.external;
        fresh.settings.current_page = 0;
        mbar_build(local);
        // The full rule pass runs here rather than pattern_menu_rules alone, and it sets each
        // status word, its mark included.
        apply_menu_rules(fresh, local.mbar);
        EXPECT_EQ(local.mbar.menu[P::kOptions].status[P::options::kRecording], row.recording_status);
        EXPECT_EQ(local.mbar.menu[P::kOptions].status[P::options::kExternalControl], row.external_status);
    }
}

// --- Score page ---

const Entries kScoreWatched = {
    {S::kEdit, S::edit::kInsertMeasures},    {S::kEdit, S::edit::kAppendMeasures},
    {S::kEdit, S::edit::kClearMeasures},     {S::kEdit, S::edit::kDeleteMeasures},
    {S::kEdit, S::edit::kClearScore},        {S::kEdit, S::edit::kGoToBeginning},
    {S::kEdit, S::edit::kGoToEnd},           {S::kSettings, S::settings::kScalings},
    {S::kSettings, S::settings::kMetronome}, {S::kSettings, S::settings::kInputPort},
    {S::kSettings, S::settings::kThru},      {S::kSettings, S::settings::kStartStop},
    {S::kSettings, S::settings::kClock},     {S::kOptions, S::options::kExternalControl},
};
// On in every score row.
const Entries kScoreAlways = {{S::kEdit, S::edit::kClearMeasures}, {S::kEdit, S::edit::kClearScore},
                              {S::kSettings, S::settings::kScalings}};
// On below 2000 measures, including 1999.
const Entries kMore = {{S::kEdit, S::edit::kInsertMeasures}, {S::kEdit, S::edit::kAppendMeasures}};
// Off with 28 measures, on with 32.
const Entries kFewer = {{S::kEdit, S::edit::kDeleteMeasures}};
// On once the view has left either the first measure or the first row; first_row 5 is enough at
// measure 0.
const Entries kHome = {{S::kEdit, S::edit::kGoToBeginning}};
// On while the last measure is out of view. The view holds 28 measures, so starting at measure 4
// of 32 reaches the end, while starting at 3 does not.
const Entries kEnd = {{S::kEdit, S::edit::kGoToEnd}};
// These come on with any open interface, as on the pattern page.
const Entries kScoreInterface = {{S::kSettings, S::settings::kMetronome},
                                 {S::kSettings, S::settings::kStartStop},
                                 {S::kSettings, S::settings::kClock}};
// On with one input.
const Entries kScoreInput = {{S::kSettings, S::settings::kThru}, {S::kOptions, S::options::kExternalControl}};
// On with two inputs but not with one.
const Entries kScoreInputPort = {{S::kSettings, S::settings::kInputPort}};

// Sets the score length and the measure and row at the top-left of the view. The first score row
// keeps the defaults: 32 measures seen from the start.
void set_view(Context& c, int measures, int first_measure, int first_row) {
    c.score.measure_count = static_cast<int16_t>(measures);
    c.score.first_measure = static_cast<int16_t>(first_measure);
    c.score.first_row = static_cast<int16_t>(first_row);
}

// The same method as the pattern table, but on page 1 and with score_menu_rules.
TEST_F(MenuRules, ScorePageEntriesFollowTheScoreItsViewAndTheInterface) {
    const std::vector<RuleRow> rows = {
        {"32 measures seen from the start", [](Context&) {}, join({kScoreAlways, kMore, kFewer, kEnd})},
        {"2000 measures: no more", [](Context& c) { set_view(c, 2000, 0, 0); },
         join({kScoreAlways, kFewer, kEnd})},
        {"1999 measures", [](Context& c) { set_view(c, 1999, 0, 0); }, join({kScoreAlways, kMore, kFewer, kEnd})},
        {"28 measures: none to delete, the end is in view", [](Context& c) { set_view(c, 28, 0, 0); },
         join({kScoreAlways, kMore})},
        {"the view shows the last 28 of 32", [](Context& c) { set_view(c, 32, 4, 0); },
         join({kScoreAlways, kMore, kFewer, kHome})},
        {"one measure short of the end", [](Context& c) { set_view(c, 32, 3, 0); },
         join({kScoreAlways, kMore, kFewer, kHome, kEnd})},
        {"at the first measure but scrolled down", [](Context& c) { set_view(c, 32, 0, 5); },
         join({kScoreAlways, kMore, kFewer, kHome, kEnd})},
        {"a synthesizer: no input", [](Context& c) { open_interface(c, 1, 0); },
         join({kScoreAlways, kMore, kFewer, kEnd, kScoreInterface})},
        {"one input", [](Context& c) { open_interface(c, 1, 1); },
         join({kScoreAlways, kMore, kFewer, kEnd, kScoreInterface, kScoreInput})},
        {"two inputs", [](Context& c) { open_interface(c, 2, 2); },
         join({kScoreAlways, kMore, kFewer, kEnd, kScoreInterface, kScoreInput, kScoreInputPort})},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.what);
        Context fresh(ctx->hooks);
        ProgramToolkit local(fresh, kit, platform);
        row.set_up(fresh);
        fresh.settings.current_page = 1;
        mbar_build(local);
        score_menu_rules(fresh, local.mbar);
        EXPECT_EQ(enabled_among(local.mbar, kScoreWatched), row.enabled);
    }
}

// With no interface the entry is 0 whether or not the setting is on. Once an interface with an
// input opens, a second pass on the same bar gives 13 when on and 5 when off, so the difference of
// 8 follows the setting.
TEST_F(MenuRules, ScoreExternalControlIsAMarkedToggleOnlyWithAnInterface) {
    for (int16_t on : {0, 1}) {
        Context fresh(ctx->hooks);
        ProgramToolkit local(fresh, kit, platform);
        fresh.mctrl.external_control_enabled = on;
        fresh.settings.current_page = 1;
        mbar_build(local);
        apply_menu_rules(fresh, local.mbar);
        EXPECT_EQ(local.mbar.menu[S::kOptions].status[S::options::kExternalControl], 0);
        // The interface opens between two passes, so the second pass must bring back an entry the
        // first one zeroed.
        open_interface(fresh, 1, 1);
        apply_menu_rules(fresh, local.mbar);
        EXPECT_EQ(local.mbar.menu[S::kOptions].status[S::options::kExternalControl], on ? 13 : 5);
    }
}

TEST_F(MenuRules, RulesTouchOnlyTheBarOfTheirOwnPage) {
    // A bar built by hand, or the notepad's, is left as it is.
    ctx->settings.current_page = 3;
    mbar_build(*tk);
    // The bar is copied, so the comparison below sees the statuses as they were built.
    const MenuBar before = tk->mbar;
    ctx->settings.current_page = 0;  // the page changed but the bar was not rebuilt
    // current_page now says 0 but the bar in place is the notepad's, built for page 3. The pass
    // must leave every menu's status as it was.
    apply_menu_rules(*ctx, tk->mbar);
    for (int m = 0; m < before.count; ++m) EXPECT_EQ(tk->mbar.menu[m].status, before.menu[m].status);
}

}  // namespace
}  // namespace kadenzo::ui
