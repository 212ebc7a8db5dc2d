// Every title, label and building status of the four pages' menu bars,
// compared with the texts written down here, entry by entry; the names of
// menu_ids.h must point at the entries they are named after.
#include <string>
#include <string_view>
#include <vector>

#include "menu_test_util.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo::ui {
namespace {

namespace P = pattern_menu;
namespace S = score_menu;
namespace L = librarian_menu;
namespace N = notepad_menu;

// One expected menu entry: the page it belongs to, the menu and entry index on that page's built
// bar, the label text and the status the build should give it. Separators are written as bare
// indices with an empty label and status 2.
struct EntryRow {
    int page;
    int menu;
    int item;
    std::string_view label;
    // Compared against the built status after MENU_CHECKED is masked off, so a row never states
    // whether a toggle starts marked.
    int status;
};

// The Page menu is added below for every page.
const EntryRow kEntries[] = {
    {0, P::kFiles, P::files::kLoadDocument, "Load Kadenzo File...  Alt-L", 1},
    {0, P::kFiles, P::files::kLoadDrumKit, "     Drum Kit...      Alt-H", 1},
    {0, P::kFiles, P::files::kLoadMidiFile, "     MIDI File...     Alt-E", 1},
    {0, P::kFiles, P::files::kLoadScore, "     Score Only...", 1},
    {0, P::kFiles, 4, "", 2},
    {0, P::kFiles, P::files::kSaveDocument, "Save Kadenzo File...  Alt-S", 1},
    {0, P::kFiles, P::files::kSaveDrumKit, "     Drum Kit...      Alt-N", 1},
    {0, P::kFiles, P::files::kSaveMidiFile, "     MIDI File...     Alt-F", 1},
    {0, P::kFiles, P::files::kSaveScore, "     Score Only...", 1},
    {0, P::kFiles, P::files::kSaveAudio, "     Audio File...", 1},
    {0, P::kFiles, 10, "", 2},
    {0, P::kFiles, P::files::kDeleteFiles, "Delete Files...", 1},
    {0, P::kFiles, P::files::kRenameFiles, "Rename Files...", 1},
    {0, P::kFiles, 13, "", 2},
    {0, P::kFiles, P::files::kInterfaces, "MIDI/Sound Interfaces...", 1},
    {0, P::kFiles, 15, "", 2},
    {0, P::kFiles, P::files::kQuit, "Quit Kadenzo          Alt-Q", 1},
    {0, P::kEdit, P::edit::kInsertBeat, "Insert a Beat...      Alt-I", 1},
    {0, P::kEdit, P::edit::kAppendBeat, "Append a Beat...      Alt-A", 1},
    {0, P::kEdit, P::edit::kClearBeat, "Clear  a Beat...      Alt-C", 1},
    {0, P::kEdit, P::edit::kDeleteBeat, "Delete a Beat...      Alt-D", 1},
    {0, P::kEdit, 4, "", 2},
    {0, P::kEdit, P::edit::kCopyLine, "Copy   a Line...      Alt-P", 1},
    {0, P::kEdit, P::edit::kMoveLine, "Move   a Line...      Alt-B", 1},
    {0, P::kEdit, P::edit::kOffsetLine, "Offset a Line...      Alt-O", 1},
    {0, P::kEdit, P::edit::kClearLine, "Clear  a Line...      Alt-R", 1},
    {0, P::kEdit, P::edit::kSortLines, "Sort All Lines...     Alt-Y", 1},
    {0, P::kEdit, 10, "", 2},
    {0, P::kEdit, P::edit::kCopyPattern, "Copy  the Pattern...  Alt-Z", 1},
    {0, P::kEdit, P::edit::kClearPattern, "Clear the Pattern...  Alt-X", 1},
    {0, P::kSettings, P::settings::kPatternMeter, "Pattern Meter...     Alt-T", 1},
    {0, P::kSettings, P::settings::kSwing, "     ...Swing...     Alt-W", 1},
    {0, P::kSettings, P::settings::kScalings, "     ...Scalings...  Alt-G", 1},
    {0, P::kSettings, P::settings::kProgramSets, "     ...Prog Sets...", 1},
    {0, P::kSettings, P::settings::kDrumKit, "     ...Drum Kit...  Alt-K", 1},
    {0, P::kSettings, P::settings::kCopyDrumKit, "Copy the Drum Kit...", 1},
    {0, P::kSettings, 6, "", 2},
    {0, P::kSettings, P::settings::kSetAllChannels, "Set All Channels...", 1},
    {0, P::kSettings, P::settings::kSetAllPorts, "     ...Ports...", 1},
    {0, P::kSettings, 9, "", 2},
    {0, P::kSettings, P::settings::kLoudness, "Loudness Settings... Alt-V", 1},
    {0, P::kSettings, 11, "", 2},
    {0, P::kSettings, P::settings::kMetronome, "MIDI Metronome...", 1},
    {0, P::kSettings, P::settings::kInputPort, "MIDI Input Port...", 1},
    {0, P::kSettings, P::settings::kThru, "MIDI In to Thru...", 1},
    {0, P::kSettings, P::settings::kStartStop, "MIDI Start/Stop...", 1},
    {0, P::kSettings, P::settings::kClock, "Clock / Timebase...", 1},
    {0, P::kOptions, P::options::kStartAtMeasure, "Start Play at Measure   Alt-1", 5},
    {0, P::kOptions, P::options::kStartAtBeat, "           ...Beat      Alt-2", 5},
    {0, P::kOptions, P::options::kStartAtDivision, "           ...Division  Alt-3", 5},
    {0, P::kOptions, 3, "", 2},
    {0, P::kOptions, P::options::kAutoFill, "Use Auto Fill           Alt-J", 5},
    {0, P::kOptions, P::options::kProgramSets, "Use Program Sets", 5},
    {0, P::kOptions, 6, "", 2},
    {0, P::kOptions, P::options::kRecording, "Real-Time Recording", 5},
    {0, P::kOptions, P::options::kExternalControl, "External Control", 5},
    {0, P::kOptions, P::options::kControlOptions, "    Control Options...", 1},
    {0, P::kDisplay, P::display::kLineNames, "Display Line Names    1", 5},
    {0, P::kDisplay, P::display::kChannelKey, "    ...Channel-Key    2", 5},
    {0, P::kDisplay, P::display::kOutputPort, "    ...Output Port    3", 5},
    {0, P::kDisplay, P::display::kAutoFill, "    ...Auto Fill      4", 5},
    {0, P::kDisplay, P::display::kMuteSolo, "    ...Mute-Solo      5", 5},
    {0, P::kDisplay, 5, "", 2},
    {0, P::kDisplay, P::display::kBallOff, "Bouncing Ball Off", 5},
    {0, P::kDisplay, P::display::kBallOnBeat, "        ...on Beat", 5},
    {0, P::kDisplay, P::display::kBallOnDivision, "        ...on Division", 5},
    {0, P::kDisplay, 9, "", 2},
    {0, P::kDisplay, P::display::kColors, "Display Colors...", 1},
    {1, S::kFiles, S::files::kLoadDocument, "Load Kadenzo File...  Alt-L", 1},
    {1, S::kFiles, S::files::kLoadScore, "     Score Only...", 1},
    {1, S::kFiles, 2, "", 2},
    {1, S::kFiles, S::files::kSaveDocument, "Save Kadenzo File...  Alt-S", 1},
    {1, S::kFiles, S::files::kSaveMidiFile, "     MIDI File...     Alt-F", 1},
    {1, S::kFiles, S::files::kSaveScore, "     Score Only...", 1},
    {1, S::kFiles, S::files::kSaveAudio, "     Audio File...", 1},
    {1, S::kFiles, 7, "", 2},
    {1, S::kFiles, S::files::kDeleteFiles, "Delete Files...", 1},
    {1, S::kFiles, S::files::kRenameFiles, "Rename Files...", 1},
    {1, S::kFiles, 10, "", 2},
    {1, S::kFiles, S::files::kQuit, "Quit Kadenzo          Alt-Q", 1},
    {1, S::kEdit, S::edit::kInsertMeasures, "Insert Measures...  Alt-I", 1},
    {1, S::kEdit, S::edit::kAppendMeasures, "Append Measures...  Alt-A", 1},
    {1, S::kEdit, S::edit::kClearMeasures, "Clear  Measures...  Alt-C", 1},
    {1, S::kEdit, S::edit::kDeleteMeasures, "Delete Measures...  Alt-D", 1},
    {1, S::kEdit, 4, "", 2},
    {1, S::kEdit, S::edit::kClearScore, "Clear the Score...  Alt-X", 1},
    {1, S::kEdit, 6, "", 2},
    {1, S::kEdit, S::edit::kGoToBeginning, "Go to Beginning     HOME", 1},
    {1, S::kEdit, S::edit::kGoToEnd, "   ...End           END", 1},
    {1, S::kSettings, S::settings::kScalings, "Pattern Scalings...  Alt-G", 1},
    {1, S::kSettings, S::settings::kSwing, "     ...Swing...     Alt-W", 1},
    {1, S::kSettings, 2, "", 2},
    {1, S::kSettings, S::settings::kMetronome, "MIDI Metronome...", 1},
    {1, S::kSettings, S::settings::kInputPort, "MIDI Input Port...", 1},
    {1, S::kSettings, S::settings::kThru, "MIDI In to Thru...", 1},
    {1, S::kSettings, S::settings::kStartStop, "MIDI Start/Stop...", 1},
    {1, S::kSettings, S::settings::kClock, "Clock / Timebase...", 1},
    {1, S::kOptions, S::options::kPlayAll, "Play All                 Alt-1", 5},
    {1, S::kOptions, S::options::kPlayFromViewed, "  ...from Viewed to End  Alt-2", 5},
    {1, S::kOptions, S::options::kPlayViewed, "  ...just Viewed         Alt-3", 5},
    {1, S::kOptions, S::options::kPlaySection, "  ...just Section        Alt-4", 5},
    {1, S::kOptions, S::options::kSetSection, "        Set Section...   Alt-5", 1},
    {1, S::kOptions, 5, "", 2},
    {1, S::kOptions, S::options::kLoop, "Loop During Play         Alt-P", 5},
    {1, S::kOptions, 7, "", 2},
    {1, S::kOptions, S::options::kAutoFill, "Use Auto Fill            Alt-J", 5},
    {1, S::kOptions, S::options::kProgramSets, "Use Program Sets", 5},
    {1, S::kOptions, 10, "", 2},
    {1, S::kOptions, S::options::kExternalControl, "External Control", 5},
    {1, S::kOptions, S::options::kControlOptions, "    Control Options...", 1},
    {1, S::kDisplay, S::display::kMeasureNumbers, "Measure Numbers...  Alt-N", 1},
    {1, S::kDisplay, 1, "", 2},
    {1, S::kDisplay, S::display::kScrollDuringPlay, "Scroll During Play  Alt-R", 5},
    {1, S::kDisplay, 3, "", 2},
    {1, S::kDisplay, S::display::kDisplayColors, "Display Colors...", 1},
    {1, S::kDisplay, S::display::kPatternColors, "Pattern Colors...", 1},
    {2, L::kFiles, L::files::kViewDocument, "View Kadenzo File...  Alt-V", 1},
    {2, L::kFiles, 1, "", 2},
    {2, L::kFiles, L::files::kLoadDocument, "Load Kadenzo File...  Alt-L", 1},
    {2, L::kFiles, 3, "", 2},
    {2, L::kFiles, L::files::kSaveDocument, "Save Kadenzo File...  Alt-S", 1},
    {2, L::kFiles, 5, "", 2},
    {2, L::kFiles, L::files::kDeleteFiles, "Delete Files...", 1},
    {2, L::kFiles, L::files::kRenameFiles, "Rename Files...", 1},
    {2, L::kFiles, 8, "", 2},
    {2, L::kFiles, L::files::kQuit, "Quit Kadenzo          Alt-Q", 1},
    {3, N::kFiles, N::files::kSaveText, "Save Text...  Alt-S", 1},
    {3, N::kFiles, 1, "", 2},
    {3, N::kFiles, N::files::kQuit, "Quit Kadenzo  Alt-Q", 1},
};

// Indexed by page number: rows_of puts label e at entry e of menu 1 on every bar, so the order
// here must follow pages 0 to 3.
constexpr std::string_view kPageLabels[] = {
    "Pattern Page   Alt-F1", "Score Page     Alt-F2", "Librarian      Alt-F3", "Notepad        Alt-F4"};

// Collects the table rows of one page in table order, then appends the four Page-menu rows that no
// page's table lists. For example, page 3 gives its 3 notepad rows plus 4, which is 7 rows,
// matching kBars' counts of 3 and 4.
std::vector<EntryRow> rows_of(int page) {
    // The order of rows is not significant to the callers: each row is checked by its own menu and
    // entry index.
    std::vector<EntryRow> rows;
    for (const EntryRow& r : kEntries)
        if (r.page == page) rows.push_back(r);
    // The Page menu (menu 1 on every bar): the current page's entry is disabled.
    for (int e = 0; e < 4; ++e) rows.push_back({page, 1, e, kPageLabels[e], e == page ? 0 : 1});
    return rows;
}

// The expected bar of one page. titles and item_counts are parallel and indexed by menu position,
// with the Page menu always second.
struct BarRow {
    int page;
    std::vector<std::string> titles;
    std::vector<int> item_counts;
};

// Each count must equal that menu's number of rows in kEntries (4 for Page), or the total check in
// EveryLabelAndStatusIsAsWritten fails. For example, page 0's Files rows run from entry 0 to 16,
// which is 17.
const BarRow kBars[] = {
    {0, {"Files", "Page", "Edit", "Settings", "Options", "Display"}, {17, 4, 13, 17, 10, 11}},
    {1, {"Files", "Page", "Edit", "Settings", "Options", "Display"}, {12, 4, 9, 8, 13, 6}},
    {2, {"Files", "Page"}, {10, 4}},
    {3, {"Files", "Page"}, {3, 4}},
};

using MenuTables = test::MenuTest;

// For each page, current_page is set before mbar_build because the build takes the page from the
// settings, not from an argument.
TEST_F(MenuTables, EachPageHasItsTitlesAndEntryCounts) {
    for (const BarRow& row : kBars) {
        SCOPED_TRACE("page " + std::to_string(row.page));
        ctx->settings.current_page = static_cast<int16_t>(row.page);
        mbar_build(*tk);
        const MenuBar& mb = tk->mbar;
        // ASSERT, not EXPECT: the loop below indexes row.titles and row.item_counts up to
        // mb.count, so a bar with more menus than expected would read past those vectors.
        ASSERT_EQ(mb.count, static_cast<int>(row.titles.size()));
        // The built bar records which page it was built for; a stale value would mean the page
        // setting was not read.
        EXPECT_EQ(mb.page, row.page);
        for (int m = 0; m < mb.count; ++m) {
            // The title is turned into a std::string through data(), so the comparison stops at
            // the first NUL and ignores any unused room in the stored title.
            EXPECT_EQ(std::string(mb.titles[m].data()), row.titles[m]);
            EXPECT_EQ(mb.menu[m].item_count, row.item_counts[m]) << row.titles[m];
        }
    }
}

// Two checks per page. The total number of built entries must equal the number of expected rows,
// so no built entry goes unchecked. Each expected row must then match its built label and status.
TEST_F(MenuTables, EveryLabelAndStatusIsAsWritten) {
    for (int page = 0; page < 4; ++page) {
        ctx->settings.current_page = static_cast<int16_t>(page);
        mbar_build(*tk);
        const MenuBar& mb = tk->mbar;
        const std::vector<EntryRow> rows = rows_of(page);
        std::size_t entries = 0;
        // Sums the entry counts over every menu of the bar. For page 0 this is 17+4+13+17+10+11 =
        // 72, the 68 table rows plus the 4 Page rows.
        for (int m = 0; m < mb.count; ++m) entries += static_cast<std::size_t>(mb.menu[m].item_count);
        EXPECT_EQ(entries, rows.size()) << "page " << page;
        for (const EntryRow& r : rows) {
            // Names page, menu and entry in every failure, since one loop covers all 160-odd rows
            // of the four pages.
            SCOPED_TRACE("page " + std::to_string(page) + " menu " + std::to_string(r.menu) + " entry " +
                         std::to_string(r.item));
            // Guards the indexing below. A failing ASSERT returns from the whole test body, so
            // later rows and pages are not checked after such a failure.
            ASSERT_LT(r.menu, mb.count);
            ASSERT_LT(r.item, mb.menu[r.menu].item_count);
            // The label is compared in full, including the padding spaces that line up the key
            // hints, so a change in spacing alone fails.
            EXPECT_EQ(mb.menu[r.menu].labels[r.item], r.label);
            // Marks come from the document; the built status is the rest.
            EXPECT_EQ(mb.menu[r.menu].status[r.item] & ~MENU_CHECKED, r.status);
        }
    }
}

// Pages 4 and 5 have no rows in either table. For each of them, page 0's six-menu bar is first
// built and drawn, then building for the menu-less page must leave a count of zero and empty menu
// and br vectors.
TEST_F(MenuTables, PagesWithoutMenusGetNoBarAndBuildingFreesTheOldOne) {
    for (int page : {4, 5}) {
        // Rebuilt on every pass so each page starts from a full bar. Without this, page 5 would
        // start from page 4's already empty bar and the freeing would go untested.
        show_page_bar(0);
        // Six menus, as kBars gives for page 0, proving there was something to free.
        ASSERT_EQ(tk->mbar.count, 6);
        ctx->settings.current_page = static_cast<int16_t>(page);
        mbar_build(*tk);
        EXPECT_EQ(tk->mbar.count, 0);
        // Both vectors must be emptied, not only the count reset to zero.
        EXPECT_TRUE(tk->mbar.menu.empty());
        EXPECT_TRUE(tk->mbar.br.empty());
    }
}

}  // namespace
}  // namespace kadenzo::ui
