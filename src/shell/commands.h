// A page's commands as one table: each row names the menu entry and the key
// that reach a command and what it does, so that the menu bar and the
// keyboard are both served from the same rows and cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/keys.h"
#include "toolkit/menu_bar.h"
#include "shell/page.h"

namespace kadenzo::ui {

inline constexpr int kNoMenu = -1;  // a command reached by its key only

template <class P>
struct Command {
    int menu = kNoMenu;       // the menu's place on the bar
    int entry = -1;           // the entry's place in its menu
    platform::Key key{};      // code 0: no key
    NextPage (*action)(P&) = nullptr;
};

// Keys as the rows write them.
constexpr platform::Key alt_key(char letter) { return platform::extended_key(platform::letter_scan_code(letter)); }
constexpr platform::Key alt_digit_key(int digit) { return platform::extended_key(platform::SCAN_ALT_1 + digit - 1); }
constexpr platform::Key scan_key(int scan) { return platform::extended_key(scan); }
constexpr platform::Key char_key(char c) { return platform::ascii_key(c); }

// The row of a menu entry, or null.
template <class P>
const Command<P>* command_at(std::span<const Command<P>> table, int menu, int entry) {
    for (const Command<P>& c : table)
        if (c.menu == menu && c.entry == entry && c.menu != kNoMenu) return &c;
    return nullptr;
}

// The row of a key, or null.
template <class P>
const Command<P>* command_for_key(std::span<const Command<P>> table, platform::Key key) {
    for (const Command<P>& c : table)
        if (c.key.code != 0 && c.key == key) return &c;
    return nullptr;
}

// The command of the entry chosen on the bar (read after mbar_track); a
// press that chose nothing stays.
template <class P>
NextPage run_menu_choice(P& page, std::span<const Command<P>> table, const MenuBar& mb) {
    const Command<P>* c = command_at(table, mb.chosen_menu, mb.chosen_item);
    return c ? c->action(page) : kStay;
}

// The Page menu's rows, the same on every bar: entry n and Alt-F(n+1) go to
// page n through the page's `Leave`; its own entry (disabled on the bar) and
// key do nothing.
template <class P, NextPage (P::*Leave)(PageId), int N>
constexpr Command<P> page_move_row(int menu) {
    return {menu, N, scan_key(platform::SCAN_ALT_F1 + N), [](P& p) -> NextPage {
                return p.id() == page_at(N) ? kStay : (p.*Leave)(page_at(N));
            }};
}
template <class P, NextPage (P::*Leave)(PageId)>
constexpr std::array<Command<P>, 4> page_move_rows(int menu) {
    return {page_move_row<P, Leave, 0>(menu), page_move_row<P, Leave, 1>(menu), page_move_row<P, Leave, 2>(menu),
            page_move_row<P, Leave, 3>(menu)};
}

// Several groups of rows as one table.
template <class T, std::size_t... N>
constexpr auto join_rows(const std::array<T, N>&... parts) {
    std::array<T, (N + ...)> all{};
    std::size_t i = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + i), i += parts.size()), ...);
    return all;
}

}  // namespace kadenzo::ui
