// The table of key names, built once from the BIOS codes.
#include "platform/key_names.h"

#include <cstdio>
#include <vector>

#include "platform/keys.h"

namespace kadenzo::platform {

namespace {

// One name for one key; several entries may share a key (Enter and Return, PgUp and PageUp), and
// the entry listed first is the one key_name returns.
struct NamedKey {
    std::string name;
    Key key;
};

// Each of F1..F10 gets four entries, the base scan code plus i in each range: for i = 2, "F3" is
// 0x3D, "Shift-F3" 0x56, "Ctrl-F3" 0x60, "Alt-F3" 0x6A. F11 and F12 follow none of those ranges
// and get their own codes, with no Shift, Ctrl or Alt forms.
void add_function_keys(std::vector<NamedKey>& t) {
    for (int i = 0; i < 10; ++i) {
        std::string f(1, 'F');
        f += std::to_string(i + 1);
        t.push_back({f, extended_key(SCAN_F1 + i)});
        t.push_back({"Shift-" + f, extended_key(SCAN_SHIFT_F1 + i)});
        t.push_back({"Ctrl-" + f, extended_key(SCAN_CTRL_F1 + i)});
        t.push_back({"Alt-" + f, extended_key(SCAN_ALT_F1 + i)});
    }
    t.push_back({"F11", extended_key(0x85)});
    t.push_back({"F12", extended_key(0x86)});
}

// Alt+letter is an extended key with the letter's scan code; Ctrl+letter is the ASCII control code
// 1..26 (Ctrl-C is ascii 3). Ctrl-H, Ctrl-I and Ctrl-M share their codes with Backspace, Tab and
// Enter, listed earlier, so key_name shows those names while key_from_name("Ctrl-H") still gives
// ascii 8.
void add_letters_and_digits(std::vector<NamedKey>& t) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        t.push_back({std::string("Alt-") + c, extended_key(letter_scan_code(c))});
        t.push_back({std::string("Ctrl-") + c, ascii_key(c - 'A' + 1)});
    }
    // Alt-1..Alt-9 take SCAN_ALT_1 + 0..8 and Alt-0 comes last at + 9, as on the keyboard's top
    // row.
    for (int d = 1; d <= 9; ++d) t.push_back({"Alt-" + std::to_string(d), extended_key(SCAN_ALT_1 + d - 1)});
    t.push_back({"Alt-0", extended_key(SCAN_ALT_1 + 9)});
}

// The first name given for a key is its canonical one.
const std::vector<NamedKey>& key_table() {
    // Built on the first call and kept for the program's life; entry order matters because both
    // lookups take the first match.
    static const std::vector<NamedKey> table = [] {
        std::vector<NamedKey> t = {
            {"Enter", ascii_key(KEY_ENTER)},      {"Return", ascii_key(KEY_ENTER)},
            {"Esc", ascii_key(KEY_ESCAPE)},       {"Escape", ascii_key(KEY_ESCAPE)},
            {"Backspace", ascii_key(KEY_BACKSPACE)}, {"Tab", ascii_key(KEY_TAB)},
            {"Space", ascii_key(KEY_SPACE)},      {"Shift-Tab", extended_key(SCAN_SHIFT_TAB)},
            {"Home", extended_key(SCAN_HOME)},    {"Up", extended_key(SCAN_UP)},
            {"PgUp", extended_key(SCAN_PGUP)},    {"PageUp", extended_key(SCAN_PGUP)},
            {"Left", extended_key(SCAN_LEFT)},    {"Right", extended_key(SCAN_RIGHT)},
            {"End", extended_key(SCAN_END)},      {"Down", extended_key(SCAN_DOWN)},
            {"PgDn", extended_key(SCAN_PGDN)},    {"PageDown", extended_key(SCAN_PGDN)},
            {"Insert", extended_key(SCAN_INSERT)}, {"Ins", extended_key(SCAN_INSERT)},
            {"Delete", extended_key(SCAN_DELETE)}, {"Del", extended_key(SCAN_DELETE)},
        };
        add_function_keys(t);
        add_letters_and_digits(t);
        return t;
    }();
    return table;
}

// Folds only A..Z to lower case; every other byte must match exactly.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// A single character stands for itself only from 33 to 126, case kept; a space or control
// character is rejected and must be named, as "Space". Longer names are searched in table order.
std::optional<Key> key_from_name(std::string_view name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        if (c > 32 && c < 127) return ascii_key(c);
        return std::nullopt;
    }
    for (const NamedKey& entry : key_table()) {
        if (same_ignoring_case(entry.name, name)) return entry.key;
    }
    return std::nullopt;
}

// Reverse lookup, first equal entry wins: ascii 13 gives "Enter", never "Return".
std::string key_name(Key key) {
    for (const NamedKey& entry : key_table()) {
        if (entry.key == key) return entry.name;
    }
    // A printable ASCII key with no table entry is shown as its own character, e.g. ascii 97 as
    // "a".
    if (!key.extended && key.code > 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    // Large enough for "scan 0x" or "ascii " followed by any int; snprintf would truncate rather
    // than overrun.
    char text[24];
    if (key.extended) std::snprintf(text, sizeof text, "scan 0x%02X", key.code);
    else std::snprintf(text, sizeof text, "ascii %d", key.code);
    return text;
}

}  // namespace kadenzo::platform
