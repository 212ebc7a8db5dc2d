// numbox, textbox and getchar.
#include "toolkit/entry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keys.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::ui {

namespace {

using platform::KEY_BACKSPACE;
using platform::KEY_ENTER;
using platform::SCAN_DELETE;

std::size_t text_length(std::span<const char> s) { return ::strnlen(s.data(), s.size()); }

// Where a character after `text` begins in field r.
int char_x(Toolkit& tk, const gfx::Rect& r, std::string_view text) {
    return r.x1 + text_width(tk, " ") + text_width(tk, text);
}

bool numbox_accepts(int key, int decimals, int no_minus) {
    if (key >= '0' && key <= '9') return true;
    if (key == '.') return decimals == 1;
    if (key == '-') return no_minus == 0;
    return false;
}

// The integer part, kept within int so that huge entries stay defined.
int integer_part(double v) {
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string numbox_text(double v, int decimals, int digits) {
    char text[400];
    if (decimals != 1) std::snprintf(text, sizeof text, "%d", integer_part(v));
    else if (digits == 2) std::snprintf(text, sizeof text, "%.2f", v);
    else if (digits == 3) std::snprintf(text, sizeof text, "%.3f", v);
    else std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// What an entry is worth: the text as a single-precision number, or the
// initial value when it reads as 0 without starting with the digit 0.
double numbox_value(const std::string& buf, double initial) {
    const double v = static_cast<float>(std::strtod(buf.c_str(), nullptr));
    if (v == 0 && (buf.empty() || buf[0] != '0')) return initial;
    return v;
}

// Where the next character goes after text centred in r.
int label_end_x(Toolkit& tk, const gfx::Rect& r, std::string_view text) {
    const int w = text_width(tk, text);
    return r.x1 + (r.x2 - r.x1 + 1 - w) / 2 + w;
}

// The cursor of a field shown reversed (numbox, textbox).
void reversed_cursor(Toolkit& tk, const gfx::Rect& r, int x, bool on) {
    use_reversed_colours(tk);
    draw_text_cursor(tk, r, x, on);
    use_normal_colours(tk);
}

// Shows a numbox buffer reversed, so the first key replaces the old value,
// with the cursor after it.
void show_reversed(Toolkit& tk, const gfx::Rect& r, std::string_view text) {
    use_reversed_colours(tk);
    draw_label(tk, r, text);
    draw_text_cursor(tk, r, label_end_x(tk, r, text), true);
    use_normal_colours(tk);
}

// The text of a textbox with its cursor, a character position in it.
struct TextEntry {
    Toolkit& tk;
    const gfx::Rect& r;
    int maxchar;
    std::span<char> text_buffer;
    std::size_t cursor = 0;

    std::size_t length() const { return text_length(text_buffer); }
    std::string_view text() const { return {text_buffer.data(), length()}; }

    // The character position whose left edge is nearest to logical x.
    std::size_t boundary_at(int x) const {
        std::size_t best = 0;
        int best_distance = INT_MAX;
        for (std::size_t i = 0; i <= length(); ++i) {
            const int distance = std::abs(char_x(tk, r, text().substr(0, i)) - x);
            if (distance < best_distance) {
                best = i;
                best_distance = distance;
            }
        }
        return best;
    }

    // The field highlighted: the text, and the cursor when with_cursor.
    void show(bool with_cursor) const {
        use_reversed_colours(tk);
        erase_inside(tk, r);
        draw_cell_text(tk, r, char_x(tk, r, ""), text());
        if (with_cursor) draw_text_cursor(tk, r, char_x(tk, r, text().substr(0, cursor)), true);
        use_normal_colours(tk);
    }

    // One key; true when the text or the cursor changed. Delete empties the
    // text, the cursor keys move along it; a printable key goes in at the
    // cursor while the text is shorter than maxchar, Backspace takes out the
    // character before it.
    bool take_key(int code, bool extended) {
        const std::size_t len = length();
        if (extended) {
            switch (code) {
            case SCAN_DELETE:
                std::fill_n(text_buffer.begin(), maxchar, '\0');
                cursor = 0;
                return true;
            case platform::SCAN_LEFT: return step_to(cursor > 0 ? cursor - 1 : 0);
            case platform::SCAN_RIGHT: return step_to(std::min(cursor + 1, len));
            case platform::SCAN_HOME: return step_to(0);
            case platform::SCAN_END: return step_to(len);
            default: return false;
            }
        }
        if (printable_key(code) && len < static_cast<std::size_t>(maxchar)) {
            std::copy_backward(text_buffer.begin() + cursor, text_buffer.begin() + len, text_buffer.begin() + len + 1);
            text_buffer[cursor++] = static_cast<char>(code);
            return true;
        }
        if (code == KEY_BACKSPACE && cursor > 0) {
            std::copy(text_buffer.begin() + cursor, text_buffer.begin() + len + 1, text_buffer.begin() + cursor - 1);
            --cursor;
            return true;
        }
        return false;
    }

    bool step_to(std::size_t to) {
        if (to == cursor) return false;
        cursor = to;
        return true;
    }
};

}  // namespace

bool printable_key(int code) { return code >= 32 && code <= 126; }

const double* numbox(Toolkit& tk, const gfx::Rect& r, int maxchar, double initial, int decimals, int no_minus,
                     int digits) {
    if (maxchar < 1 || maxchar > 11) tk.host.fatal("QAV: numbox() maxchar value not understood");
    invert_inside(tk, r);
    reversed_cursor(tk, r, label_end_x(tk, r, numbox_text(initial, decimals, digits)), true);
    std::string buf;
    for (;;) {
        tick(tk);
        if ((read_mouse(tk) & platform::BUTTON_LEFT) || !mouse_in(tk, r) || quit_requested(tk)) break;
        if (!poll_key(tk)) {
            idle(tk);
            continue;
        }
        if (tk.extended_key) continue;
        const int key = tk.key_code;
        if (key == KEY_ENTER) break;
        if (key == KEY_BACKSPACE && !buf.empty()) buf.pop_back();
        else if (numbox_accepts(key, decimals, no_minus) && buf.size() < static_cast<std::size_t>(maxchar))
            buf.push_back(static_cast<char>(key));
        else continue;
        show_reversed(tk, r, buf);
    }
    const double value = numbox_value(buf, initial);
    draw_label(tk, r, numbox_text(value, decimals, digits));
    tk.numbox_result = value;
    return &tk.numbox_result;
}

int textbox(Toolkit& tk, const gfx::Rect& r, int maxchar, std::string_view initial, std::span<char> result) {
    if (maxchar < 1 || result.size() < static_cast<std::size_t>(maxchar) + 1)
        tk.host.fatal("QAV: textbox() maxchar value not understood");
    std::fill(result.begin(), result.end(), '\0');
    std::copy_n(initial.begin(), std::min<std::size_t>(initial.size(), maxchar), result.begin());
    draw_field(tk, r, result.data());
    invert_inside(tk, r);
    // The cursor starts after the text, so that the click that opened the
    // field and Backspace take the old text away from its end.
    TextEntry entry{tk, r, maxchar, result};
    entry.cursor = entry.length();
    entry.show(true);
    int ended_by_enter = 0;
    for (;;) {
        tick(tk);
        const int buttons = read_mouse(tk);
        if (!mouse_in(tk, r) || quit_requested(tk)) break;
        if (buttons & platform::BUTTON_LEFT) {
            // A click in the field moves the cursor there (one outside it has
            // ended the entry above, as the pointer leaving does).
            entry.cursor = entry.boundary_at(tk.mouse_x);
            entry.show(true);
            while ((read_mouse(tk) & platform::BUTTON_LEFT) && !quit_requested(tk)) idle(tk);
            continue;
        }
        if (!poll_key(tk)) {
            idle(tk);
            continue;
        }
        if (!tk.extended_key && tk.key_code == KEY_ENTER) {
            ended_by_enter = 1;
            break;
        }
        if (entry.take_key(tk.key_code, tk.extended_key != 0)) entry.show(true);
    }
    entry.show(false);
    invert_inside(tk, r);
    return ended_by_enter;
}

int getchar(Toolkit& tk, const gfx::Rect& r, int maxchar, std::span<char> s) {
    if (maxchar < 1 || s.size() < static_cast<std::size_t>(maxchar) + 1)
        tk.host.fatal("QAV: getchar() maxchar value not understood");
    tick(tk);
    const std::size_t len = text_length(s);
    const std::string_view text(s.data(), len);
    // The field always takes keys: its cursor is kept after the text, also
    // when the dialog has drawn the field again since.
    draw_text_cursor(tk, r, char_x(tk, r, text), true);
    if (!poll_key(tk)) return 0;
    if (tk.extended_key) {
        if (tk.key_code != SCAN_DELETE) return 1;
        erase_inside(tk, r);
        std::fill(s.begin(), s.end(), '\0');
        draw_text_cursor(tk, r, char_x(tk, r, ""), true);
        return 0;
    }
    if (printable_key(tk.key_code) && len < static_cast<std::size_t>(maxchar)) {
        // The first key replaces the default the field shows.
        if (len == 0) erase_inside(tk, r);
        draw_text_cursor(tk, r, char_x(tk, r, text), false);
        const char c = static_cast<char>(tk.key_code);
        draw_cell_text(tk, r, char_x(tk, r, text), std::string_view(&c, 1));
        s[len] = c;
        s[len + 1] = '\0';
        draw_text_cursor(tk, r, char_x(tk, r, std::string_view(s.data(), len + 1)), true);
        tk.key_code = 0;
    } else if (tk.key_code == KEY_BACKSPACE && len > 0) {
        draw_text_cursor(tk, r, char_x(tk, r, text), false);
        draw_cell_text(tk, r, char_x(tk, r, text.substr(0, len - 1)), " ");
        s[len - 1] = '\0';
        draw_text_cursor(tk, r, char_x(tk, r, text.substr(0, len - 1)), true);
        tk.key_code = 0;
    }
    return tk.key_code;
}

}  // namespace kadenzo::ui
