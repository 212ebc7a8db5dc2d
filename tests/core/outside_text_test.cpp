// Outside text made printable: what a terminal or the screen could act on is
// shown escaped, letters of any language stay.
#include "base/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kadenzo {
namespace {

TEST(OutsideText, WhatATerminalCouldActOnIsEscapedAndLettersStay) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"one\ntwo\r\tthree", "one\\x0atwo\\x0d\\x09three"},
        {"nul\0end"s, "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x81", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x81"},  // é, €, a drum
        {"c1 \xc2\x9b" "31m", "c1 \\xc2\\x9b31m"},                  // CSI as a C1 control
        {"bidi \xe2\x80\xae" "exe.kdz", "bidi \\xe2\\x80\\xaeexe.kdz"},  // right-to-left override
        {"latin-1 caf\xe9", "latin-1 caf\\xe9"},                     // not UTF-8
        {"cut \xe2\x82", "cut \\xe2\\x82"},                            // a sequence cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printable(c.text), c.shown);
        EXPECT_EQ(printable(printable(c.text)), c.shown);  // printing twice changes nothing
    }
}

}  // namespace
}  // namespace kadenzo
