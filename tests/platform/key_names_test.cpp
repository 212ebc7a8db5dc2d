// The key names of the script language.
#include <gtest/gtest.h>

#include "platform/key_names.h"
#include "platform/keys.h"

namespace kadenzo::platform {
namespace {

// Letters after Alt- are read in either case, while a lone letter keeps its case. Ctrl-A is the
// plain code 1, and Alt-F10 is the extended 0x71.
TEST(KeyNames, NamesGiveBiosKeys) {
    const struct {
        const char* name;
        Key key;
    } cases[] = {
        {"Alt-I", {0x17, true}},  {"alt-i", {0x17, true}},  {"F3", {0x3D, true}},    {"Shift-Tab", {0x0F, true}},
        {"Enter", {13, false}},   {"Esc", {27, false}},     {"Space", {32, false}},  {"Backspace", {8, false}},
        {"Tab", {9, false}},      {"Delete", {0x53, true}}, {"Up", {0x48, true}},    {"Down", {0x50, true}},
        {"Left", {0x4B, true}},   {"Right", {0x4D, true}},  {"Home", {0x47, true}},  {"End", {0x4F, true}},
        {"PgUp", {0x49, true}},   {"PgDn", {0x51, true}},   {"Alt-F10", {0x71, true}}, {"Alt-5", {0x7C, true}},
        {"Alt-1", {0x78, true}},  {"Alt-Q", {0x10, true}},  {"a", {'a', false}},     {"A", {'A', false}},
        {"5", {'5', false}},      {"#", {'#', false}},      {"F10", {0x44, true}},   {"Ctrl-A", {1, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
}

// A prefix with nothing after it, F keys past F10, Alt-F11, a misspelling, a lone space and two
// characters are each refused.
TEST(KeyNames, UnknownNamesAreRefused) {
    for (const char* name : {"", "F13", "Alt-", "Alt-F11", "Enterr", " ", "ab"}) EXPECT_FALSE(key_from_name(name)) << name;
}

// For every code of both kinds, a name that key_name gives in words must parse back to the same
// key; names in the scan and ascii forms are skipped.
TEST(KeyNames, CanonicalNamesReadBack) {
    for (int code = 0; code < 256; ++code) {
        for (bool extended : {false, true}) {
            const Key key{code, extended};
            const std::string name = key_name(key);
            if (name.starts_with("scan ") || name.starts_with("ascii ")) continue;
            EXPECT_EQ(key_from_name(name), key) << name;
        }
    }
    // The name written is Alt-I with a capital letter, though alt-i is also read.
    EXPECT_EQ(key_name({0x17, true}), "Alt-I");
    EXPECT_EQ(key_name({13, false}), "Enter");
}

}  // namespace
}  // namespace kadenzo::platform
