// The four pages' menu tables as data, and mbar_build, which turns the
// current page's table into the bar and sets its first check marks.
#include "shell/menu_tables.h"

#include <array>

#include "toolkit/menu_bar.h"
#include "shell/menu_rules.h"
#include "shell/program_toolkit.h"

namespace kadenzo::ui {
namespace {

// A and T shorten the status each entry is built with, so every row of the tables fits on one
// line: A builds a plain action, T an entry built with MENU_ENABLED_TOGGLE, whose check mark
// set_initial_marks sets from the settings once the bar exists.
constexpr uint8_t A = MENU_ACTION;
constexpr uint8_t T = MENU_ENABLED_TOGGLE;
// A separator has an empty label and only the separator status, so menu tracking draws it as a
// rule and the arrow keys and the pointer never highlight it.
constexpr MenuEntrySpec SEPARATOR{"", MENU_SEPARATOR};

// Every bar shares this Page menu, and its entries must stay in page-number order: mbar_build
// disables the entry whose index equals the current page, so reordering these would disable the
// wrong page's entry.
constexpr std::array kPageEntries{
    MenuEntrySpec{"Pattern Page   Alt-F1", A},
    MenuEntrySpec{"Score Page     Alt-F2", A},
    MenuEntrySpec{"Librarian      Alt-F3", A},
    MenuEntrySpec{"Notepad        Alt-F4", A},
};

// --- Pattern page ---
constexpr std::array kPatternFiles{
    MenuEntrySpec{"Load Kadenzo File...  Alt-L", A}, MenuEntrySpec{"     Drum Kit...      Alt-H", A},
    MenuEntrySpec{"     MIDI File...     Alt-E", A}, MenuEntrySpec{"     Score Only...", A},
    SEPARATOR,
    MenuEntrySpec{"Save Kadenzo File...  Alt-S", A}, MenuEntrySpec{"     Drum Kit...      Alt-N", A},
    MenuEntrySpec{"     MIDI File...     Alt-F", A}, MenuEntrySpec{"     Score Only...", A},
    MenuEntrySpec{"     Audio File...", A},
    SEPARATOR,
    MenuEntrySpec{"Delete Files...", A}, MenuEntrySpec{"Rename Files...", A},
    SEPARATOR,
    MenuEntrySpec{"MIDI/Sound Interfaces...", A},
    SEPARATOR,
    MenuEntrySpec{"Quit Kadenzo          Alt-Q", A},
};
// Key hints are part of each label, lined up with spaces, so the spacing inside a label is drawn
// exactly as written; a label that starts with spaces or "..." reads as a sub-entry of the one
// above it.
constexpr std::array kPatternEdit{
    MenuEntrySpec{"Insert a Beat...      Alt-I", A}, MenuEntrySpec{"Append a Beat...      Alt-A", A},
    MenuEntrySpec{"Clear  a Beat...      Alt-C", A}, MenuEntrySpec{"Delete a Beat...      Alt-D", A},
    SEPARATOR,
    MenuEntrySpec{"Copy   a Line...      Alt-P", A}, MenuEntrySpec{"Move   a Line...      Alt-B", A},
    MenuEntrySpec{"Offset a Line...      Alt-O", A}, MenuEntrySpec{"Clear  a Line...      Alt-R", A},
    MenuEntrySpec{"Sort All Lines...     Alt-Y", A},
    SEPARATOR,
    MenuEntrySpec{"Copy  the Pattern...  Alt-Z", A}, MenuEntrySpec{"Clear the Pattern...  Alt-X", A},
};
constexpr std::array kPatternSettings{
    MenuEntrySpec{"Pattern Meter...     Alt-T", A}, MenuEntrySpec{"     ...Swing...     Alt-W", A},
    MenuEntrySpec{"     ...Scalings...  Alt-G", A}, MenuEntrySpec{"     ...Prog Sets...", A},
    MenuEntrySpec{"     ...Drum Kit...  Alt-K", A}, MenuEntrySpec{"Copy the Drum Kit...", A},
    SEPARATOR,
    MenuEntrySpec{"Set All Channels...", A}, MenuEntrySpec{"     ...Ports...", A},
    SEPARATOR,
    MenuEntrySpec{"Loudness Settings... Alt-V", A},
    SEPARATOR,
    MenuEntrySpec{"MIDI Metronome...", A}, MenuEntrySpec{"MIDI Input Port...", A},
    MenuEntrySpec{"MIDI In to Thru...", A}, MenuEntrySpec{"MIDI Start/Stop...", A},
    MenuEntrySpec{"Clock / Timebase...", A},
};
// All entries here but Control Options are built with T, so choosing one flips its check mark
// before the page reads it.
constexpr std::array kPatternOptions{
    MenuEntrySpec{"Start Play at Measure   Alt-1", T}, MenuEntrySpec{"           ...Beat      Alt-2", T},
    MenuEntrySpec{"           ...Division  Alt-3", T},
    SEPARATOR,
    MenuEntrySpec{"Use Auto Fill           Alt-J", T}, MenuEntrySpec{"Use Program Sets", T},
    SEPARATOR,
    MenuEntrySpec{"Real-Time Recording", T}, MenuEntrySpec{"External Control", T},
    MenuEntrySpec{"    Control Options...", A},
};
constexpr std::array kPatternDisplay{
    MenuEntrySpec{"Display Line Names    1", T}, MenuEntrySpec{"    ...Channel-Key    2", T},
    MenuEntrySpec{"    ...Output Port    3", T}, MenuEntrySpec{"    ...Auto Fill      4", T},
    MenuEntrySpec{"    ...Mute-Solo      5", T},
    SEPARATOR,
    MenuEntrySpec{"Bouncing Ball Off", T}, MenuEntrySpec{"        ...on Beat", T},
    MenuEntrySpec{"        ...on Division", T},
    SEPARATOR,
    MenuEntrySpec{"Display Colors...", A},
};
// The order of MenuSpecs is the order of titles on the bar; Page must stay at index 1
// (kPageMenuIndex) and the number of menus must not exceed kMaxMenus, since mbar_build fills fixed
// arrays of that size by menu index.
constexpr std::array kPatternMenus{
    MenuSpec{"Files", kPatternFiles},       MenuSpec{"Page", kPageEntries},
    MenuSpec{"Edit", kPatternEdit},         MenuSpec{"Settings", kPatternSettings},
    MenuSpec{"Options", kPatternOptions},   MenuSpec{"Display", kPatternDisplay},
};

// --- Score page ---
constexpr std::array kScoreFiles{
    MenuEntrySpec{"Load Kadenzo File...  Alt-L", A}, MenuEntrySpec{"     Score Only...", A},
    SEPARATOR,
    MenuEntrySpec{"Save Kadenzo File...  Alt-S", A}, MenuEntrySpec{"     MIDI File...     Alt-F", A},
    MenuEntrySpec{"     Score Only...", A}, MenuEntrySpec{"     Audio File...", A},
    SEPARATOR,
    MenuEntrySpec{"Delete Files...", A}, MenuEntrySpec{"Rename Files...", A},
    SEPARATOR,
    MenuEntrySpec{"Quit Kadenzo          Alt-Q", A},
};
constexpr std::array kScoreEdit{
    MenuEntrySpec{"Insert Measures...  Alt-I", A}, MenuEntrySpec{"Append Measures...  Alt-A", A},
    MenuEntrySpec{"Clear  Measures...  Alt-C", A}, MenuEntrySpec{"Delete Measures...  Alt-D", A},
    SEPARATOR,
    MenuEntrySpec{"Clear the Score...  Alt-X", A},
    SEPARATOR,
    MenuEntrySpec{"Go to Beginning     HOME", A}, MenuEntrySpec{"   ...End           END", A},
};
constexpr std::array kScoreSettings{
    MenuEntrySpec{"Pattern Scalings...  Alt-G", A}, MenuEntrySpec{"     ...Swing...     Alt-W", A},
    SEPARATOR,
    MenuEntrySpec{"MIDI Metronome...", A}, MenuEntrySpec{"MIDI Input Port...", A},
    MenuEntrySpec{"MIDI In to Thru...", A}, MenuEntrySpec{"MIDI Start/Stop...", A},
    MenuEntrySpec{"Clock / Timebase...", A},
};
constexpr std::array kScoreOptions{
    MenuEntrySpec{"Play All                 Alt-1", T}, MenuEntrySpec{"  ...from Viewed to End  Alt-2", T},
    MenuEntrySpec{"  ...just Viewed         Alt-3", T}, MenuEntrySpec{"  ...just Section        Alt-4", T},
    MenuEntrySpec{"        Set Section...   Alt-5", A},
    SEPARATOR,
    MenuEntrySpec{"Loop During Play         Alt-P", T},
    SEPARATOR,
    MenuEntrySpec{"Use Auto Fill            Alt-J", T}, MenuEntrySpec{"Use Program Sets", T},
    SEPARATOR,
    MenuEntrySpec{"External Control", T}, MenuEntrySpec{"    Control Options...", A},
};
constexpr std::array kScoreDisplay{
    MenuEntrySpec{"Measure Numbers...  Alt-N", A},
    SEPARATOR,
    MenuEntrySpec{"Scroll During Play  Alt-R", T},
    SEPARATOR,
    MenuEntrySpec{"Display Colors...", A}, MenuEntrySpec{"Pattern Colors...", A},
};
// Same layout as the pattern bar, with Page again second, so the disabling rule in mbar_build
// finds it at kPageMenuIndex.
constexpr std::array kScoreMenus{
    MenuSpec{"Files", kScoreFiles},       MenuSpec{"Page", kPageEntries},
    MenuSpec{"Edit", kScoreEdit},         MenuSpec{"Settings", kScoreSettings},
    MenuSpec{"Options", kScoreOptions},   MenuSpec{"Display", kScoreDisplay},
};

// --- Librarian and notepad ---
constexpr std::array kLibrarianFiles{
    MenuEntrySpec{"View Kadenzo File...  Alt-V", A},
    SEPARATOR,
    MenuEntrySpec{"Load Kadenzo File...  Alt-L", A},
    SEPARATOR,
    MenuEntrySpec{"Save Kadenzo File...  Alt-S", A},
    SEPARATOR,
    MenuEntrySpec{"Delete Files...", A}, MenuEntrySpec{"Rename Files...", A},
    SEPARATOR,
    MenuEntrySpec{"Quit Kadenzo          Alt-Q", A},
};
// The librarian's bar has only two menus, but Page still sits at index 1 as the disabling rule
// requires.
constexpr std::array kLibrarianMenus{MenuSpec{"Files", kLibrarianFiles}, MenuSpec{"Page", kPageEntries}};

constexpr std::array kNotepadFiles{
    MenuEntrySpec{"Save Text...  Alt-S", A},
    SEPARATOR,
    MenuEntrySpec{"Quit Kadenzo  Alt-Q", A},
};
// The notepad's bar also keeps Page at index 1.
constexpr std::array kNotepadMenus{MenuSpec{"Files", kNotepadFiles}, MenuSpec{"Page", kPageEntries}};

// Any new bar must place its Page menu at this index, or the current page's entry stays enabled
// and another menu loses an entry instead.
constexpr int kPageMenuIndex = 1;  // the Page menu's place on every bar

}  // namespace

// Maps a page number to its table; any number matching none of the four pages gives an empty span,
// which mbar_build treats as a page without a bar.
std::span<const MenuSpec> page_menu_table(int page) {
    switch (page) {
    case page_value(PageId::pattern): return kPatternMenus;
    case page_value(PageId::score): return kScoreMenus;
    case page_value(PageId::librarian): return kLibrarianMenus;
    case page_value(PageId::notepad): return kNotepadMenus;
    default: return {};
    }
}

void mbar_build(ProgramToolkit& tk) {
    // The old bar is freed before the table lookup, so switching to a page without a table leaves
    // no bar rather than the previous page's.
    mbar_free(tk.mbar);
    const int page = tk.ctx.settings.current_page;
    const std::span<const MenuSpec> menus = page_menu_table(page);
    // Returning here skips mbar_create, the page record and the initial marks, so mb.page keeps
    // its old value.
    if (menus.empty()) return;

    // Both arrays have room for kMaxMenus menus; slots past the table's menu count stay 0 and
    // empty.
    std::array<int, kMaxMenus> counts{};
    std::array<std::string_view, kMaxMenus> titles{};
    for (std::size_t m = 0; m < menus.size(); ++m) {
        counts[m] = static_cast<int>(menus[m].entries.size());
        titles[m] = menus[m].title;
    }
    // The bar is sized from the counts before any entry is filled in, so every (menu, entry) pair
    // used by mbar_item below already exists.
    mbar_create(tk, static_cast<int>(menus.size()), counts, titles);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const auto& entries = menus[m].entries;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            // Only one entry is disabled: on page 1, entry 1 of menu 1 gets MENU_DISABLED in place
            // of A, while entry 1 of every other menu keeps its table status.
            const bool this_page = m == kPageMenuIndex && static_cast<int>(j) == page;
            mbar_item(tk, static_cast<int>(m), static_cast<int>(j), entries[j].label,
                      this_page ? MENU_DISABLED : entries[j].status);
        }
    }
    tk.mbar.page = page;
    // Marks are set last, after every entry exists with its built status, so they are what the bar
    // shows when it first opens.
    set_initial_marks(tk.ctx, tk.mbar);
}

}  // namespace kadenzo::ui
