// The notepad's editing rules on the text alone: each case starts from a few
// lines and a cursor, presses keys, and names the lines and the cursor that
// must result.
#include "pages/notepad/notepad_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace kadenzo::pages {
namespace {

using platform::Key;

// Builds a zero-filled text and copies each string's bytes into its line without a terminator, so
// a line ends where the zero fill begins and any line without a string stays empty. There must be
// no more strings than kNotepadLines, and each string must fit in its line.
NotepadText text_of(const std::vector<std::string>& lines) {
    NotepadText t{};
    for (std::size_t l = 0; l < lines.size(); ++l) std::memcpy(t[l].data(), lines[l].data(), lines[l].size());
    return t;
}

// Reads each line up to line_length, then drops trailing empty lines so that expected texts need
// list only lines up to the last one with text. For example, {"ab", "", "last line", ""} compares
// as three lines, and an all-empty text compares as {}.
std::vector<std::string> lines_of(const NotepadText& t) {
    std::vector<std::string> out;
    for (int l = 0; l < kNotepadLines; ++l) out.emplace_back(t[l].data(), static_cast<std::size_t>(line_length(t, l)));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// ext builds an extended key from a scan code. plain builds one from a character code; the cases
// use 13 for Enter, 8 for Backspace and 9 for Tab. alt turns a letter into the extended key
// carrying that letter's scan code.
Key ext(int scan) { return platform::extended_key(scan); }
Key plain(int code) { return platform::ascii_key(code); }
Key alt(char letter) { return ext(platform::letter_scan_code(letter)); }

// One editing case: the text and cursor before, the keys pressed in order, and the lines (trailing
// empties dropped) and cursor that must result.
struct Case {
    const char* what;
    std::vector<std::string> before;
    NoteCursor from;
    std::vector<Key> keys;
    std::vector<std::string> after;
    NoteCursor to;
};

// Every line holds "x" except the last, which holds last. So full_page("end") leaves no line
// empty, while full_page("") leaves only the last line empty.
std::vector<std::string> full_page(const std::string& last) {
    std::vector<std::string> lines(kNotepadLines, "x");
    lines.back() = last;
    return lines;
}

TEST(NotepadText, KeysEditTheTextAndMoveTheCursor) {
    // Lengths placed around the 83-character line limit. s80 joined with "12345" has room for only
    // three more characters, which leaves "45" on the next line.
    const std::string s82(82, 'a'), s83(83, 'a');
    const std::string s80(80, 'b');
    // The expected result of Enter at {0, 1} on full_page(""). The insert puts an empty line after
    // the first "x", making one line too many. pop_back then drops the original empty last line,
    // which is the one pushed off the page.
    std::vector<std::string> pushed = full_page("");
    pushed.insert(pushed.begin() + 1, "");
    pushed.pop_back();
    const Case cases[] = {
        {"the 83rd character is taken", {s82}, {0, 82}, {plain('z')}, {s82 + "z"}, {0, 83}},
        {"the 84th is refused", {s83}, {0, 83}, {plain('z')}, {s83}, {0, 83}},
        {"typing in the middle moves the rest right", {"ac"}, {0, 1}, {plain('b')}, {"abc"}, {0, 2}},
        {"Enter pushes the tail down", {"one two", "three"}, {0, 3}, {plain(13)}, {"one", " two", "three"}, {1, 0}},
        {"Enter on line 24 does nothing", full_page("end"), {24, 1}, {plain(13)}, full_page("end"), {24, 1}},
        {"Enter while line 24 holds text does nothing", full_page("end"), {0, 0}, {plain(13)}, full_page("end"), {0, 0}},
        {"Enter with line 24 empty loses nothing", full_page(""), {0, 1}, {plain(13)}, pushed, {1, 0}},
        {"Backspace removes the character before", {"abc"}, {0, 2}, {plain(8)}, {"ac"}, {0, 1}},
        {"Backspace at column 0 joins", {"ab", "cd", "ef"}, {1, 0}, {plain(8)}, {"abcd", "ef"}, {0, 2}},
        {"a join keeps the overflow on its line", {s80, "12345", "next"}, {1, 0}, {plain(8)},
         {s80 + "123", "45", "next"}, {0, 80}},
        {"Backspace at the very start does nothing", {"ab"}, {0, 0}, {plain(8)}, {"ab"}, {0, 0}},
        {"End on an empty text", {}, {0, 0}, {ext(platform::SCAN_END)}, {}, {0, 0}},
        {"End, then End again", {"ab", "", "last line", ""}, {0, 0},
         {ext(platform::SCAN_END), ext(platform::SCAN_END)}, {"ab", "", "last line"}, {2, 9}},
        {"Home, then Home again", {"ab", "cde"}, {1, 2},
         {ext(platform::SCAN_HOME), ext(platform::SCAN_HOME)}, {"ab", "cde"}, {0, 0}},
        {"Home once", {"ab", "cde"}, {1, 2}, {ext(platform::SCAN_HOME)}, {"ab", "cde"}, {1, 0}},
        {"Right stops at the end", {"ab"}, {0, 2}, {ext(platform::SCAN_RIGHT)}, {"ab"}, {0, 2}},
        {"Down lands on the last character of a shorter line", {"abcdef", "ab"}, {0, 5},
         {ext(platform::SCAN_DOWN)}, {"abcdef", "ab"}, {1, 1}},
        {"Up onto an empty line goes to column 0", {"", "abc"}, {1, 2}, {ext(platform::SCAN_UP)}, {"", "abc"}, {0, 0}},
        {"PgDn goes to the end of the last line with text", {"a", "bc"}, {0, 0}, {ext(platform::SCAN_PGDN)},
         {"a", "bc"}, {1, 2}},
        {"Delete takes the character under the cursor", {"abc"}, {0, 1}, {ext(platform::SCAN_DELETE)}, {"ac"}, {0, 1}},
        {"Delete of the last character moves left", {"abc"}, {0, 2}, {ext(platform::SCAN_DELETE)}, {"ab"}, {0, 1}},
        {"Delete at the end acts as Left", {"abc"}, {0, 3}, {ext(platform::SCAN_DELETE)}, {"abc"}, {0, 2}},
        {"Alt-D cuts the rest of the line", {"abcdef"}, {0, 2}, {alt('D')}, {"ab"}, {0, 1}},
        {"Alt-X clears everything", {"ab", "cd"}, {1, 1}, {alt('X')}, {}, {0, 0}},
        {"Tab goes to the next word", {"one  two three"}, {0, 0}, {plain(9)}, {"one  two three"}, {0, 5}},
        {"Tab past the last word goes to the next line", {"one two", "x"}, {0, 5}, {plain(9)}, {"one two", "x"}, {1, 0}},
        {"Shift-Tab goes back to the word start", {"one two three"}, {0, 10}, {ext(platform::SCAN_SHIFT_TAB)},
         {"one two three"}, {0, 8}},
        {"Shift-Tab at column 0 goes into the line above", {"one two", "x"}, {1, 0},
         {ext(platform::SCAN_SHIFT_TAB)}, {"one two", "x"}, {0, 4}},
        {"Shift-Tab on the first word goes to column 0", {"one"}, {0, 2}, {ext(platform::SCAN_SHIFT_TAB)},
         {"one"}, {0, 0}},
    };
    // Each case edits a fresh text. The cursor is compared field by field, and the tail of every
    // line is checked to be zero after its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotepadText t = text_of(c.before);
        NoteCursor cursor = c.from;
        // notepad_key takes the code and the extended flag separately, so an Alt letter and a
        // plain character with the same code reach different rules.
        for (const Key& k : c.keys) notepad_key(t, cursor, k.code, k.extended);
        EXPECT_EQ(lines_of(t), c.after);
        EXPECT_EQ(cursor.line, c.to.line);
        EXPECT_EQ(cursor.column, c.to.column);
        // Every byte after a line's end stays zero, as the file keeps it.
        for (const auto& line : t)
            for (std::size_t i = ::strnlen(line.data(), line.size()); i < line.size(); ++i) ASSERT_EQ(line[i], '\0');
    }
}

}  // namespace
}  // namespace kadenzo::pages
