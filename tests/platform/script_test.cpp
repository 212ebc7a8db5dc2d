// Reading scripts: every command, and the first bad line reported with the
// file name and line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/script.h"

namespace kadenzo::platform {
namespace {

TEST(ScriptParse, ReadsEveryCommand) {
    const char* text =
        "# a session\n"
        "move 10 20\n"
        "\n"
        "click 0 0\r\n"
        "  rclick 719 347\n"
        "press 5 6\n"
        "release 7 8 right\n"
        "drag 1 2 3 4\n"
        "key Alt-I\n"
        "type \"a \\\"b\\\\\"\n"
        "wait 250\n"
        "shot out.png\n"
        "QUIT\n";
    // The second argument is only the name put in front of error messages.
    const ScriptParse p = parse_script(text, "s.kds");
    ASSERT_TRUE(p.ok()) << p.error;
    const auto& c = p.script.commands;
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].op, ScriptOp::move);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].x1, 10);
    EXPECT_EQ(c[0].y1, 20);
    EXPECT_EQ(c[1].op, ScriptOp::click);
    EXPECT_EQ(c[1].line, 4);
    EXPECT_EQ(c[2].op, ScriptOp::rclick);
    EXPECT_EQ(c[2].x1, 719);
    EXPECT_EQ(c[3].op, ScriptOp::press);
    // press was given no button word, so it defaults to the left button; release at the next index
    // named right.
    EXPECT_EQ(c[3].button, BUTTON_LEFT);
    EXPECT_EQ(c[4].op, ScriptOp::release);
    EXPECT_EQ(c[4].button, BUTTON_RIGHT);
    EXPECT_EQ(c[5].op, ScriptOp::drag);
    EXPECT_EQ((std::vector<int>{c[5].x1, c[5].y1, c[5].x2, c[5].y2}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c[6].keys, (std::vector<Key>{{0x17, true}}));
    // The C++ literal reaches the parser as type "a \"b\\", and the parser unescapes both
    // sequences. That gives five unflagged keys: a, space, quote, b and backslash.
    EXPECT_EQ(c[7].keys, (std::vector<Key>{{'a', false}, {' ', false}, {'"', false}, {'b', false}, {'\\', false}}));
    EXPECT_EQ(c[8].ms, 250);
    EXPECT_EQ(c[9].file, "out.png");
    EXPECT_EQ(c[10].op, ScriptOp::quit);
    EXPECT_EQ(c[10].line, 13);
}

TEST(ScriptParse, BadLineNamesFileAndLine) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"clik 1 2", "unknown command 'clik'"},
        {"click 1", "'click' needs X Y"},
        {"click 1 x", "'click': 'x' is not a number"},
        {"click 1 2.5", "'click': '2.5' is not a number"},
        {"click 720 0", "'click': x 720 is outside 0..719"},
        {"move 0 348", "'move': y 348 is outside 0..347"},
        {"move -1 0", "'move': x -1 is outside 0..719"},
        {"drag 1 2 3", "'drag' needs X1 Y1 X2 Y2"},
        {"click 1 2 3", "'click': unexpected '3'"},
        {"press 1 2 middle", "'press': unexpected 'middle' (left or right)"},
        {"key", "'key' needs a key name"},
        {"key Alt-Foo", "'key': unknown key name 'Alt-Foo'"},
        {"type \"abc", "'type': missing closing quote"},
        {"type abc", "'type' needs its text in double quotes"},
        {"type \"a\" b", "'type': unexpected text after the closing quote"},
        {"type \"caf\xc3\xa9\"", "'type': only ASCII characters can be typed"},
        {"wait", "'wait' needs a time in milliseconds"},
        {"wait -5", "'wait': '-5' is not a time in milliseconds"},
        {"shot", "'shot' needs a file name"},
        {"quit now", "'quit': unexpected 'now'"},
    };
    for (const auto& c : cases) {
        const std::string text = "# first\nmove 1 1\n\n" + std::string(c.line) + "\nclick 1 1\n";
        const ScriptParse p = parse_script(text, "script.kds");
        // Streaming c.line names the failing case when the message differs.
        EXPECT_EQ(p.error, std::string("script.kds:4: ") + c.message) << c.line;
        EXPECT_EQ(p.error_line, 4);
        EXPECT_TRUE(p.script.commands.empty());
    }
}

TEST(ScriptParse, LoadsFromFileAndReportsAMissingOne) {
    const std::string path = testing::TempDir() + "platform_script_test.kds";
    {
        // The inner block closes the stream, so the text is flushed to disk before load_script
        // reads it.
        std::ofstream out(path);
        out << "key Enter\nbogus\n";
    }
    const ScriptParse bad = load_script(path);
    EXPECT_EQ(bad.error, path + ":2: unknown command 'bogus'");
    // Deleting the file here makes the second load meet a missing file.
    std::remove(path.c_str());

    const ScriptParse missing = load_script(path);
    EXPECT_FALSE(missing.ok());
    // rfind at position 0 checks only the prefix, because the system's reason follows it and is
    // not fixed.
    EXPECT_EQ(missing.error.rfind(path + ": can't read the script: ", 0), 0u) << missing.error;
}

}  // namespace
}  // namespace kadenzo::platform
