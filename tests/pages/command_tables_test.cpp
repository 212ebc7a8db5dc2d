// The command tables of the four pages with a menu bar against the bar's own
// labels: the key a label shows at its right is the key of that entry's
// command, every entry of the bar has exactly one command, and every key of
// a table reaches its own row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/librarian/librarian_page.h"
#include "pages/notepad/notepad_page.h"
#include "pages/pattern/pattern_page.h"
#include "platform/key_names.h"
#include "pages/score/score_page.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_tables.h"

namespace kadenzo::ui {
namespace {

struct Row {
    int menu;
    int entry;
    platform::Key key;
    bool has_action;
    int index;  // the row the table's own key lookup finds for this row's key, -1 none
};

struct PageTable {
    PageId page;
    std::vector<Row> rows;
};

template <class P>
PageTable rows_of(PageId page) {
    const std::span<const Command<P>> table = P::commands();
    PageTable out{page, {}};
    for (const Command<P>& c : table) {
        const Command<P>* by_key = command_for_key(table, c.key);
        out.rows.push_back({c.menu, c.entry, c.key, c.action != nullptr,
                            by_key ? static_cast<int>(by_key - table.data()) : -1});
    }
    return out;
}

std::vector<PageTable> all_tables() {
    return {rows_of<pattern::PatternPage>(PageId::pattern), rows_of<ScorePage>(PageId::score),
            rows_of<pages::LibrarianPage>(PageId::librarian), rows_of<pages::NotepadPage>(PageId::notepad)};
}

// The key written at a label's right: its last word when that is an Alt
// key, or a single word after a run of spaces ("HOME", "1"); none for a
// label that ends in words ("     Score Only...", "Use Program Sets").
std::optional<std::string> key_hint(std::string_view label) {
    const std::size_t space = label.rfind(' ');
    if (space == std::string_view::npos || space + 1 == label.size()) return std::nullopt;
    const std::string_view word = label.substr(space + 1);
    if (word.starts_with("Alt-")) return std::string(word);
    if (space > 0 && label[space - 1] == ' ' && word.find('.') == std::string_view::npos) return std::string(word);
    return std::nullopt;
}

std::string describe(const PageTable& t, int menu, int entry) {
    return "page " + std::to_string(page_value(t.page)) + " menu " + std::to_string(menu) + " entry " +
           std::to_string(entry);
}

TEST(CommandTables, KeyHint) {
    EXPECT_EQ(key_hint("Insert a Beat...      Alt-I"), "Alt-I");
    EXPECT_EQ(key_hint("   ...End           END"), "END");
    EXPECT_EQ(key_hint("Display Line Names    1"), "1");
    EXPECT_EQ(key_hint("Loudness Settings... Alt-V"), "Alt-V");
    EXPECT_EQ(key_hint("     Score Only..."), std::nullopt);
    EXPECT_EQ(key_hint("        ...on Beat"), std::nullopt);
    EXPECT_EQ(key_hint("Use Program Sets"), std::nullopt);
}

// Every entry of a bar has one command, and the key its label shows is the
// key of that command: a label and a key cannot drift apart.
TEST(CommandTables, EveryEntryHasOneCommandWithTheKeyItsLabelShows) {
    for (const PageTable& t : all_tables()) {
        const std::span<const MenuSpec> menus = page_menu_table(page_value(t.page));
        ASSERT_FALSE(menus.empty());
        for (int m = 0; m < static_cast<int>(menus.size()); ++m) {
            for (int j = 0; j < static_cast<int>(menus[m].entries.size()); ++j) {
                const MenuEntrySpec& item = menus[m].entries[j];
                if (item.status == MENU_SEPARATOR) continue;
                SCOPED_TRACE(describe(t, m, j) + " \"" + std::string(item.label) + "\"");
                std::vector<const Row*> found;
                for (const Row& r : t.rows)
                    if (r.menu == m && r.entry == j) found.push_back(&r);
                ASSERT_EQ(found.size(), 1u);
                EXPECT_TRUE(found[0]->has_action);
                platform::Key shown{};
                if (const std::optional<std::string> hint = key_hint(item.label)) {
                    const std::optional<platform::Key> named = platform::key_from_name(*hint);
                    ASSERT_TRUE(named.has_value()) << "\"" << *hint << "\" names no key";
                    shown = *named;
                }
                EXPECT_EQ(platform::key_name(found[0]->key), platform::key_name(shown));
                EXPECT_TRUE(found[0]->key == shown);
            }
        }
    }
}

// Every row names an entry of the bar (or no menu at all), and every row
// with a key is the one its key finds.
TEST(CommandTables, EveryRowIsAnEntryOfTheBarAndReachedByItsKey) {
    for (const PageTable& t : all_tables()) {
        const std::span<const MenuSpec> menus = page_menu_table(page_value(t.page));
        for (int i = 0; i < static_cast<int>(t.rows.size()); ++i) {
            const Row& r = t.rows[i];
            SCOPED_TRACE(describe(t, r.menu, r.entry) + " key " + platform::key_name(r.key));
            EXPECT_TRUE(r.has_action);
            if (r.menu == kNoMenu) {
                EXPECT_NE(r.key.code, 0) << "a command reached by nothing";
            } else {
                ASSERT_LT(r.menu, static_cast<int>(menus.size()));
                ASSERT_GE(r.entry, 0);
                ASSERT_LT(r.entry, static_cast<int>(menus[r.menu].entries.size()));
                EXPECT_NE(menus[r.menu].entries[r.entry].status, MENU_SEPARATOR);
            }
            if (r.key.code != 0) {
                EXPECT_EQ(r.index, i) << "the key runs another row";
            }
        }
    }
}

}  // namespace
}  // namespace kadenzo::ui
