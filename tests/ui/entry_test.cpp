// numbox, textbox and getchar driven by scripted keys and mouse: what they
// return, what they leave in the field, and the fatal end of a bad maxchar.
#include "toolkit/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "toolkit_test_util.h"
#include "toolkit/draw.h"

namespace kadenzo::ui::test {
namespace {

using gfx::Rect;

const Rect kField(300, 150, 400, 170);

class EntryTest : public ToolkitTest {
protected:
    EntryTest() {
        frame_box(*tk, kField, 1);
        point_at(350, 160);
    }
    // True when the field shows exactly what draw_label / draw_field of the
    // text would show.
    bool field_shows_label(const std::string& text) {
        const auto now = pixels();
        draw_label(*tk, kField, text);
        return pixels() == now;
    }
    bool field_shows_reversed(const std::string& text) {
        const auto now = pixels();
        const int pen = tk->pen_word, back = tk->back_word;
        use_reversed_colours(*tk);
        draw_label(*tk, kField, text);
        tk->pen_word = pen;
        tk->back_word = back;
        const bool same = pixels() == now;
        // Put the picture back, so that looking never changes what is tested.
        gfx::Framebuffer& fb = kit.framebuffer();
        std::copy(now.begin(), now.end(), fb.row(0));
        return same;
    }
    bool field_shows_text(const std::string& text) {
        const auto now = pixels();
        draw_field(*tk, kField, text);
        return pixels() == now;
    }
    // getchar's field: the text with the cursor after it.
    bool field_shows_text_and_cursor(const std::string& text) {
        const auto now = pixels();
        draw_field(*tk, kField, text);
        draw_text_cursor(*tk, kField, kField.x1 + text_width(*tk, " ") + text_width(*tk, text), true);
        return pixels() == now;
    }
};

struct NumboxCase {
    const char* script;
    int maxchar;
    double initial;
    int decimals, no_minus, digits;
    double value;
    const char* shown;
};

TEST_F(EntryTest, NumboxReadsWhatWasTypedOrKeepsTheInitialValue) {
    const NumboxCase cases[] = {
        {"click 600 20\n", 4, 42, 0, 0, 0, 42, "42"},                    // empty entry keeps the value
        {"type \"0\"\nkey Enter\n", 4, 42, 0, 0, 0, 0, "0"},             // typing 0 gives 0
        {"type \"-\"\nkey Enter\n", 4, 42, 0, 0, 0, 42, "42"},           // "-" alone keeps it
        {"type \"-0\"\nkey Enter\n", 4, 42, 0, 0, 0, 42, "42"},
        {"type \"-5\"\nkey Enter\n", 4, 42, 0, 0, 0, -5, "-5"},
        {"type \"-5\"\nkey Enter\n", 4, 42, 0, 1, 0, 5, "5"},            // minus refused
        {"type \"12345\"\nkey Enter\n", 3, 1, 0, 0, 0, 123, "123"},      // past maxchar ignored
        {"type \"1.5\"\nkey Enter\n", 4, 1, 0, 0, 0, 15, "15"},          // no point without decimals
        {"type \"1.5\"\nkey Enter\n", 5, 1, 1, 0, 2, 1.5, "1.50"},
        {"type \"2.125\"\nkey Enter\n", 6, 1, 1, 0, 3, 2.125, "2.125"},
        {"type \"0.5\"\nkey Enter\n", 6, 1, 1, 0, 0, 0.5, "0.500000"},
        {"type \".\"\nkey Enter\n", 6, 7, 1, 0, 2, 7, "7.00"},
        {"type \"1.2.3\"\nkey Enter\n", 6, 7, 1, 0, 2, static_cast<float>(1.2), "1.20"},  // the second point ends the number
        {"type \"12\"\nkey Backspace\ntype \"3x\"\nkey Enter\n", 4, 0, 0, 0, 0, 13, "13"},
        {"type \"7\"\nmove 600 20\n", 4, 0, 0, 0, 0, 7, "7"},            // pointer leaving ends it
        {"type \"7\"\nkey Up\ntype \"9\"\nkey Enter\n", 4, 0, 0, 0, 0, 79, "79"},  // extended keys ignored
        {"type \"99999999999\"\nkey Enter\n", 11, 0, 0, 0, 0, static_cast<float>(99999999999.0), "2147483647"},
        {"type \"5\"\n", 4, 0, 0, 0, 0, 5, "5"},                         // the script ends: the entry ends
    };
    for (const NumboxCase& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        point_at(350, 160);
        script(c.script);
        const double* result = numbox(*tk, kField, c.maxchar, c.initial, c.decimals, c.no_minus, c.digits);
        EXPECT_EQ(result, &tk->numbox_result);
        EXPECT_DOUBLE_EQ(*result, c.value);
        EXPECT_TRUE(field_shows_label(c.shown));
    }
}

TEST_F(EntryTest, NumboxShowsTheEntryReversedWhileTyping) {
    script("type \"8\"\nkey Enter\n");
    // Between the two keys the loop polls the tick: look at the field then.
    bool reversed_seen = false, looking = false;
    ctx->hooks.poll_tick = [&](Context&) {
        if (tk->key_code != '8' || looking || reversed_seen) return;
        looking = true;  // the check draws, and drawing polls the tick
        reversed_seen = field_shows_reversed("8");
        looking = false;
    };
    numbox(*tk, kField, 4, 3, 0, 0, 0);
    EXPECT_TRUE(reversed_seen);
    EXPECT_TRUE(field_shows_label("8"));
}

TEST_F(EntryTest, TextboxEndsByEnterClickOrLeaving) {
    struct Case {
        const char* script;
        const char* initial;
        int maxchar;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"type \"abc\"\nkey Enter\n", "", 8, 1, "abc"},
        {"key Delete\ntype \"x\"\nkey Enter\n", "hello", 8, 1, "x"},
        {"key Backspace\nkey Backspace\ntype \"d\"\nkey Enter\n", "abc", 8, 1, "ad"},
        {"type \"abcdef\"\nkey Enter\n", "", 3, 1, "abc"},                       // full: printable keys ignored
        {"key Backspace\ntype \"z\"\nkey Enter\n", "abc", 3, 1, "abz"},          // but Backspace still works
        {"key Delete\nkey Enter\n", "abc", 3, 1, ""},
        {"type \"q\"\nclick 600 20\n", "", 8, 0, "q"},
        {"type \"q\"\nmove 600 20\n", "p", 8, 0, "pq"},                           // leaving keeps the text
        {"key F1\nkey Home\nkey Enter\n", "abc", 8, 1, "abc"},
        {"type \"long text\"\nkey Enter\n", "initial text too long", 4, 1, "init"},
        {"", "kept", 8, 0, "kept"},                                                // the script ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        let_go();
        point_at(350, 160);
        script(c.script);
        std::array<char, 12> result{};
        EXPECT_EQ(textbox(*tk, kField, c.maxchar, c.initial, result), c.result);
        EXPECT_STREQ(result.data(), c.text);
        EXPECT_TRUE(field_shows_text(c.text));  // the highlight is gone
    }
}

// The logical x where character `i` of `text` begins in the field.
int boundary_x(Toolkit& tk, std::string_view text, std::size_t i) {
    return kField.x1 + text_width(tk, " ") + text_width(tk, text.substr(0, i));
}

// The text cursor starts after the text, wherever the click that opened the
// field was, and goes where the field is clicked while editing, also on the
// right half of a character (the nearest gap between characters); typing
// goes in there, Backspace takes out the character before it, and the cursor
// keys move it along the text.
TEST_F(EntryTest, TextboxPutsTheCursorWhereTheFieldIsClicked) {
    const std::string abcd = "abcd";
    const auto at = [&](std::size_t i) { return std::to_string(boundary_x(*tk, abcd, i)); };
    struct Case {
        std::string what;
        int opened_at_x;  // where the pointer is when textbox starts
        std::string script;
        int maxchar;
        const char* text;
        int result = 1;  // ended by Enter
    };
    const Case cases[] = {
        {"opened on the text", boundary_x(*tk, abcd, 1), "key Backspace\ntype \"Y\"\nkey Enter\n", 8, "abcY"},
        {"opened after the text", 395, "type \"Y\"\nkey Enter\n", 8, "abcdY"},
        {"click while editing", 395, "click " + at(2) + " 160\ntype \"X\"\nkey Enter\n", 8, "abXcd"},
        {"right half of a character", 395,
         "click " + std::to_string(boundary_x(*tk, abcd, 3) - 2) + " 160\ntype \"X\"\nkey Enter\n", 8, "abcXd"},
        {"click at the start", 395, "click " + at(0) + " 160\nkey Backspace\ntype \"Z\"\nkey Enter\n", 8, "Zabcd"},
        {"backspace at the cursor", 395, "click " + at(2) + " 160\nkey Backspace\nkey Enter\n", 8, "acd"},
        {"full field", 395, "click " + at(2) + " 160\ntype \"X\"\nkey Backspace\nkey Enter\n", 4, "acd"},
        {"cursor keys", 395,
         "key Home\ntype \"1\"\nkey End\ntype \"2\"\nkey Left\nkey Left\nkey Backspace\nkey Enter\n", 8, "1abd2"},
        {"two clicks", 395,
         "click " + at(1) + " 160\ntype \"P\"\nclick " + at(0) + " 160\ntype \"Q\"\nkey Enter\n", 8, "QaPbcd"},
        {"click, then the pointer leaves", 395, "click " + at(2) + " 160\ntype \"X\"\nmove 600 20\n", 8, "abXcd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        let_go();
        point_at(c.opened_at_x, 160);
        script(c.script);
        std::array<char, 12> result{};
        EXPECT_EQ(textbox(*tk, kField, c.maxchar, abcd, result), c.result);
        EXPECT_STREQ(result.data(), c.text);
        EXPECT_TRUE(field_shows_text(c.text));  // the highlight and the cursor are gone
    }
}

// While editing, the field shows the text reversed with the cursor where
// the click put it, after the character just typed.
TEST_F(EntryTest, TextboxShowsTheCursorWhereItTypes) {
    point_at(395, 160);
    script("click " + std::to_string(boundary_x(*tk, "abcd", 1)) + " 160\ntype \"Q\"\nkey Enter\n");
    bool seen = false, looking = false;
    ctx->hooks.poll_tick = [&](Context&) {
        if (tk->key_code != 'Q' || looking || seen) return;
        looking = true;  // the check draws, and drawing polls the tick
        const auto now = pixels();
        const int pen = tk->pen_word, back = tk->back_word;
        use_reversed_colours(*tk);
        erase_inside(*tk, kField);
        draw_cell_text(*tk, kField, boundary_x(*tk, "", 0), "aQbcd");
        draw_text_cursor(*tk, kField, boundary_x(*tk, "aQbcd", 2), true);
        tk->pen_word = pen;
        tk->back_word = back;
        seen = pixels() == now;
        gfx::Framebuffer& fb = kit.framebuffer();
        std::copy(now.begin(), now.end(), fb.row(0));
        looking = false;
    };
    std::array<char, 9> result{};
    EXPECT_EQ(textbox(*tk, kField, 8, "abcd", result), 1);
    EXPECT_STREQ(result.data(), "aQbcd");
    EXPECT_TRUE(seen);
}

TEST_F(EntryTest, GetcharReturnsWhatTheCallerMustActOn) {
    using platform::ascii_key;
    using platform::extended_key;
    struct Case {
        std::optional<platform::Key> key;
        const char* before;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {std::nullopt, "ab", 0, "ab"},
        {ascii_key('c'), "ab", 0, "abc"},
        {ascii_key('c'), "abcd", 'c', "abcd"},  // full (maxchar 4): refused, handed back
        {ascii_key(13), "ab", 13, "ab"},
        {ascii_key(27), "ab", 27, "ab"},
        {extended_key(platform::SCAN_UP), "ab", 1, "ab"},
        {extended_key(platform::SCAN_F1), "ab", 1, "ab"},
        {extended_key(platform::SCAN_DELETE), "ab", 0, ""},
        {ascii_key(8), "ab", 0, "a"},
        {ascii_key(8), "", 8, ""},
        {ascii_key(' '), "a", 0, "a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        draw_field(*tk, kField, c.before);
        std::array<char, 5> s{};
        std::copy_n(c.before, std::strlen(c.before), s.begin());
        if (c.key) platform.push_key(*c.key);
        EXPECT_EQ(ui::getchar(*tk, kField, 4, s), c.result);
        EXPECT_STREQ(s.data(), c.after);
        EXPECT_TRUE(field_shows_text_and_cursor(c.after));
    }
}

TEST_F(EntryTest, GetcharsFirstKeyReplacesTheShownDefault) {
    draw_field(*tk, kField, "*.kdz");
    std::array<char, 9> s{};
    platform.type_text("a");
    EXPECT_EQ(ui::getchar(*tk, kField, 8, s), 0);
    EXPECT_TRUE(field_shows_text_and_cursor("a"));
}

TEST_F(EntryTest, BadMaxcharEndsTheProgram) {
    std::array<char, 40> buffer{};
    const auto expect_fatal = [&](auto call, const std::string& message) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(call(), FatalExit);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL Error: " + message + "\n");
    };
    expect_fatal([&] { numbox(*tk, kField, 0, 1, 0, 0, 0); }, "QAV: numbox() maxchar value not understood");
    expect_fatal([&] { numbox(*tk, kField, 12, 1, 0, 0, 0); }, "QAV: numbox() maxchar value not understood");
    expect_fatal([&] { textbox(*tk, kField, 0, "", buffer); }, "QAV: textbox() maxchar value not understood");
    expect_fatal([&] { textbox(*tk, kField, 40, "", buffer); }, "QAV: textbox() maxchar value not understood");
    expect_fatal([&] { ui::getchar(*tk, kField, 0, buffer); }, "QAV: getchar() maxchar value not understood");
}

}  // namespace
}  // namespace kadenzo::ui::test
