// The notepad's editing rules: cursor movement, inserting and removing
// characters, splitting a line at the cursor and joining it to the one above.
#include "pages/notepad/notepad_text.h"

#include <algorithm>
#include <cstring>

#include "platform/keys.h"
#include "toolkit/entry.h"

namespace kadenzo::pages {

namespace {

using Line = std::array<char, kNotepadLineSize>;

bool char_under(const NotepadText& text, const NoteCursor& c) { return c.column < line_length(text, c.line); }

void erase_at(Line& line, int column) {
    const int len = static_cast<int>(::strnlen(line.data(), line.size()));
    std::memmove(line.data() + column, line.data() + column + 1, static_cast<std::size_t>(len - column));
    line[static_cast<std::size_t>(len - 1)] = '\0';
}

void cut_at(Line& line, int column) { std::fill(line.begin() + column, line.end(), '\0'); }

// Up and Down: a cursor at or beyond the new line's end lands on its last
// character.
void move_line(const NotepadText& text, NoteCursor& c, int line) {
    c.line = std::clamp(line, 0, kNoteLastLine);
    while (!char_under(text, c) && c.column > 0) --c.column;
}

// Shift-Tab: back to the start of the word before the cursor.
void word_back(const NotepadText& text, NoteCursor& c) {
    if (c.column == 0) {
        if (c.line == 0) return;
        --c.line;
        c.column = line_length(text, c.line);
    }
    const Line& l = text[c.line];
    for (int p = c.column - 1; p > 0; --p) {
        if (l[p] != ' ' && l[p - 1] == ' ') {
            c.column = p;
            return;
        }
    }
    c.column = 0;
}

// Tab: on to the next word, or the start of the next line.
void word_forward(const NotepadText& text, NoteCursor& c) {
    const Line& l = text[c.line];
    const int len = line_length(text, c.line);
    for (int p = c.column; p + 1 < len; ++p) {
        if (l[p] == ' ' && l[p + 1] != ' ') {
            c.column = p + 1;
            return;
        }
    }
    if (c.line < kNoteLastLine) c = {c.line + 1, 0};
}

// Enter: the tail from the cursor becomes a new line below; the last line
// must be empty, since every line under the cursor's moves down one.
NoteChange split_line(NotepadText& text, NoteCursor& c) {
    if (c.line == kNoteLastLine || !line_empty(text, kNoteLastLine)) return {};
    for (int l = kNoteLastLine; l > c.line + 1; --l) text[l] = text[l - 1];
    Line tail{};
    std::copy(text[c.line].begin() + c.column, text[c.line].end(), tail.begin());
    text[c.line + 1] = tail;
    cut_at(text[c.line], c.column);
    const int first = c.line;
    c = {c.line + 1, 0};
    return {NoteChange::from_line, first};
}

// Backspace at the start of a line: as much of it as fits goes onto the end
// of the line above. When all of it fits the lines below move up; otherwise
// the rest stays where it is and no other line moves.
NoteChange join_line(NotepadText& text, NoteCursor& c) {
    Line& above = text[c.line - 1];
    Line& line = text[c.line];
    const int start = line_length(text, c.line - 1);
    const int len = line_length(text, c.line);
    const int moved = std::min(len, kNoteMaxChars - start);
    std::copy_n(line.begin(), moved, above.begin() + start);
    if (moved == len) {
        for (int l = c.line; l < kNoteLastLine; ++l) text[l] = text[l + 1];
        text[kNoteLastLine].fill('\0');
    } else {
        std::memmove(line.data(), line.data() + moved, static_cast<std::size_t>(len - moved));
        cut_at(line, len - moved);
    }
    c = {c.line - 1, start};
    return {NoteChange::from_line, c.line};
}

NoteChange plain_key(NotepadText& text, NoteCursor& c, int code) {
    Line& l = text[c.line];
    const int len = line_length(text, c.line);
    if (code == platform::KEY_TAB) {
        word_forward(text, c);
    } else if (code == platform::KEY_ENTER) {
        return split_line(text, c);
    } else if (code == platform::KEY_BACKSPACE) {
        if (c.column > 0) {
            erase_at(l, --c.column);
            return {NoteChange::line, c.line};
        }
        if (c.line > 0) return join_line(text, c);
    } else if (ui::printable_key(code) && len < kNoteMaxChars) {
        std::memmove(l.data() + c.column + 1, l.data() + c.column, static_cast<std::size_t>(len - c.column));
        l[static_cast<std::size_t>(c.column++)] = static_cast<char>(code);
        l[static_cast<std::size_t>(len + 1)] = '\0';
        return {NoteChange::line, c.line};
    }
    return {};
}

NoteChange extended_key(NotepadText& text, NoteCursor& c, int code) {
    const int len = line_length(text, c.line);
    const bool under = c.column < len;
    switch (code) {
    case platform::SCAN_LEFT: c.column = std::max(0, c.column - 1); break;
    case platform::SCAN_RIGHT: if (under) ++c.column; break;
    case platform::SCAN_UP: move_line(text, c, c.line - 1); break;
    case platform::SCAN_DOWN: move_line(text, c, c.line + 1); break;
    case platform::SCAN_HOME: c = c.column == 0 ? NoteCursor{0, 0} : NoteCursor{c.line, 0}; break;
    case platform::SCAN_END: c = under ? NoteCursor{c.line, len} : end_of_text(text); break;
    case platform::SCAN_PGUP: c = {0, 0}; break;
    case platform::SCAN_PGDN: c = end_of_text(text); break;
    case platform::SCAN_SHIFT_TAB: word_back(text, c); break;
    case platform::SCAN_DELETE:
        if (!under) return extended_key(text, c, platform::SCAN_LEFT);
        erase_at(text[c.line], c.column);
        if (c.column == len - 1 && c.column > 0) --c.column;
        return {NoteChange::line, c.line};
    default:
        if (code == platform::letter_scan_code('D') && under) {
            cut_at(text[c.line], c.column);
            if (c.column > 0) --c.column;
            return {NoteChange::line, c.line};
        }
        if (code == platform::letter_scan_code('X')) {
            for (Line& l : text) l.fill('\0');
            c = {0, 0};
            return {NoteChange::all, 0};
        }
        break;
    }
    return {};
}

}  // namespace

int line_length(const NotepadText& text, int line) {
    return static_cast<int>(::strnlen(text[line].data(), kNoteMaxChars));
}

bool line_empty(const NotepadText& text, int line) { return text[line][0] == '\0'; }

NoteCursor end_of_text(const NotepadText& text) {
    int line = kNoteLastLine;
    while (line > 0 && line_empty(text, line)) --line;
    return {line, line_length(text, line)};
}

NoteChange notepad_key(NotepadText& text, NoteCursor& cursor, int code, bool extended) {
    return extended ? extended_key(text, cursor, code) : plain_key(text, cursor, code);
}

}  // namespace kadenzo::pages
