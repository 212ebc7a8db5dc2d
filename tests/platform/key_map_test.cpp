// SDL key events to BIOS keys: the key table, and the event sequences in
// which a key must arrive exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_map.h"
#include "platform/key_names.h"
#include "platform/keys.h"

namespace kadenzo::platform {
namespace {

using Kind = KeyMapping::Kind;

// One row of the table: a keycode and a modifier mask go in and the expected kind comes out. The
// key is compared only when the kind is key.
struct MapCase {
    SDL_Keycode sym;
    uint16_t mod;
    Kind kind;
    Key key;
};

// ext builds an extended key from a scan code, and asc builds a plain key from a character code,
// filling the two fields of Key.
constexpr Key ext(int scan) { return Key{scan, true}; }
constexpr Key asc(int code) { return Key{code, false}; }

TEST(KeyMap, TableGivesBiosCodes) {
    // Shift changes Tab and F2 but leaves Up as it is. The keypad gives cursor keys unless Num
    // Lock is on. Alt-F1 to Alt-F10 run 0x68 to 0x71, as F1 to F10 run 0x3B to 0x44. Ctrl with a
    // letter gives its place in the alphabet, a = 1 and z = 26. Alt with Enter on either side
    // selects full screen instead of giving a key.
    const MapCase cases[] = {
        {SDLK_RETURN, KMOD_NONE, Kind::key, asc(13)},     {SDLK_KP_ENTER, KMOD_NONE, Kind::key, asc(13)},
        {SDLK_ESCAPE, KMOD_NONE, Kind::key, asc(27)},     {SDLK_BACKSPACE, KMOD_NONE, Kind::key, asc(8)},
        {SDLK_TAB, KMOD_NONE, Kind::key, asc(9)},         {SDLK_TAB, KMOD_LSHIFT, Kind::key, ext(0x0F)},
        {SDLK_TAB, KMOD_RSHIFT, Kind::key, ext(0x0F)},    {SDLK_F1, KMOD_NONE, Kind::key, ext(0x3B)},
        {SDLK_F3, KMOD_NONE, Kind::key, ext(0x3D)},       {SDLK_F10, KMOD_NONE, Kind::key, ext(0x44)},
        {SDLK_F1, KMOD_LALT, Kind::key, ext(0x68)},       {SDLK_F10, KMOD_LALT, Kind::key, ext(0x71)},
        {SDLK_F2, KMOD_LSHIFT, Kind::key, ext(0x55)},     {SDLK_F2, KMOD_LCTRL, Kind::key, ext(0x5F)},
        {SDLK_HOME, KMOD_NONE, Kind::key, ext(0x47)},     {SDLK_UP, KMOD_NONE, Kind::key, ext(0x48)},
        {SDLK_PAGEUP, KMOD_NONE, Kind::key, ext(0x49)},   {SDLK_LEFT, KMOD_NONE, Kind::key, ext(0x4B)},
        {SDLK_RIGHT, KMOD_NONE, Kind::key, ext(0x4D)},    {SDLK_END, KMOD_NONE, Kind::key, ext(0x4F)},
        {SDLK_DOWN, KMOD_NONE, Kind::key, ext(0x50)},     {SDLK_PAGEDOWN, KMOD_NONE, Kind::key, ext(0x51)},
        {SDLK_DELETE, KMOD_NONE, Kind::key, ext(0x53)},   {SDLK_UP, KMOD_LSHIFT, Kind::key, ext(0x48)},
        {SDLK_KP_8, KMOD_NONE, Kind::key, ext(0x48)},     {SDLK_KP_PERIOD, KMOD_NONE, Kind::key, ext(0x53)},
        {SDLK_KP_8, KMOD_NUM, Kind::text, {}},            // Num Lock on: the digit comes as text
        {SDLK_i, KMOD_LALT, Kind::key, ext(0x17)},        {SDLK_q, KMOD_LALT, Kind::key, ext(0x10)},
        {SDLK_a, KMOD_LALT, Kind::key, ext(0x1E)},        {SDLK_m, KMOD_LALT, Kind::key, ext(0x32)},
        {SDLK_z, KMOD_LALT | KMOD_LSHIFT, Kind::key, ext(0x2C)},
        {SDLK_1, KMOD_LALT, Kind::key, ext(0x78)},        {SDLK_5, KMOD_LALT, Kind::key, ext(0x7C)},
        {SDLK_a, KMOD_LCTRL, Kind::key, asc(1)},          {SDLK_z, KMOD_RCTRL, Kind::key, asc(26)},
        {SDLK_y, KMOD_LCTRL, Kind::key, asc(25)},         // Ctrl+Y and Ctrl+Shift+Z both redo
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Kind::key, asc(25)},
        {SDLK_a, KMOD_NONE, Kind::text, {}},              {SDLK_a, KMOD_LSHIFT, Kind::text, {}},
        {SDLK_SPACE, KMOD_NONE, Kind::text, {}},          {SDLK_1, KMOD_NONE, Kind::text, {}},
        {SDLK_LSHIFT, KMOD_LSHIFT, Kind::text, {}},       // modifiers alone deliver nothing
        {SDLK_q, KMOD_RALT | KMOD_MODE, Kind::text, {}},  // AltGr reported as Mode types a character
        {SDLK_COMMA, KMOD_LALT, Kind::drop, {}},          // no BIOS code: nothing, and no text either
        {SDLK_RETURN, KMOD_LALT, Kind::fullscreen, {}},   {SDLK_KP_ENTER, KMOD_RALT, Kind::fullscreen, {}},
    };
    // The rows carry no names, so the trace tags every failure below with the row's keycode and
    // mask.
    for (const MapCase& c : cases) {
        const KeyMapping m = map_key(c.sym, c.mod);
        SCOPED_TRACE(testing::Message() << "key " << c.sym << " mod " << c.mod);
        EXPECT_EQ(m.kind, c.kind);
        // Rows of kind text, drop or fullscreen leave the key empty, so it is checked only for key
        // rows; on a failure, key_name spells out the wrong result.
        if (c.kind == Kind::key) {
            EXPECT_EQ(m.key, c.key) << key_name(m.key);
        }
    }
}

// SDL's letter keycodes are consecutive, so SDLK_a plus the letter's offset reaches each letter.
// This checks that the map and the script's name table agree on every Alt letter, not only the few
// in the table above.
TEST(KeyMap, EveryLetterWithAltMatchesItsName) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        const KeyMapping m = map_key(SDLK_a + (c - 'A'), KMOD_LALT);
        EXPECT_EQ(m.key, key_from_name(std::string("Alt-") + c)) << c;
    }
}

// Both bytes of the two-byte character are dropped with no placeholder, and the space and the
// characters around them keep their order.
TEST(KeyMap, TextKeepsPrintableAsciiOnly) {
    std::vector<Key> keys;
    text_to_keys("a Z~\xc3\xa9!", keys);  // "é" has no code and is dropped
    EXPECT_EQ(keys, (std::vector<Key>{asc('a'), asc(' '), asc('Z'), asc('~'), asc('!')}));
}

// One event of a sequence fed to the translator.
struct Event {
    // down feeds key_down with sym and mod, text feeds text with utf8, and settle calls settle,
    // which these cases use to close a key still waiting for its text.
    enum { down, text, settle } type;
    SDL_Keycode sym = 0;
    uint16_t mod = 0;
    const char* utf8 = "";
};

// The events go, in order, to one translator, and keys is everything it must have delivered by the
// end.
struct SequenceCase {
    const char* what;
    std::vector<Event> events;
    std::vector<Key> keys;
};

TEST(KeyboardTranslator, EveryKeyArrivesExactlyOnce) {
    // A right-Alt key is held back until its text comes. The plain letter makes it an Alt key, and
    // another character such as '@' is typed instead. If settle or the next key_down comes first,
    // it is an Alt key and any late echo is dropped.
    const SequenceCase cases[] = {
        {"printable key only as text", {{Event::down, SDLK_a}, {Event::text, 0, 0, "a"}, {Event::settle}}, {asc('a')}},
        {"shifted letter", {{Event::down, SDLK_a, KMOD_LSHIFT}, {Event::text, 0, 0, "A"}}, {asc('A')}},
        {"Alt+letter not again as text",
         {{Event::down, SDLK_i, KMOD_LALT}, {Event::text, 0, 0, "i"}, {Event::settle}},
         {ext(0x17)}},
        {"Enter once", {{Event::down, SDLK_RETURN}, {Event::down, SDLK_b}, {Event::text, 0, 0, "b"}}, {asc(13), asc('b')}},
        {"unknown Alt combination drops its text", {{Event::down, SDLK_COMMA, KMOD_LALT}, {Event::text, 0, 0, ","}}, {}},
        {"right Alt with the plain letter is Alt",
         {{Event::down, SDLK_q, KMOD_RALT}, {Event::text, 0, 0, "q"}, {Event::settle}},
         {ext(0x10)}},
        {"right Alt as AltGr types its character",
         {{Event::down, SDLK_q, KMOD_RALT}, {Event::text, 0, 0, "@"}, {Event::settle}},
         {asc('@')}},
        {"AltGr character on a key without an Alt code",
         {{Event::down, SDLK_LESS, KMOD_RALT}, {Event::text, 0, 0, "|"}},
         {asc('|')}},
        {"right Alt with no text is Alt, late echo dropped",
         {{Event::down, SDLK_i, KMOD_RALT}, {Event::settle}, {Event::text, 0, 0, "i"}},
         {ext(0x17)}},
        {"right Alt key followed by another key",
         {{Event::down, SDLK_i, KMOD_RALT}, {Event::down, SDLK_F1}},
         {ext(0x17), ext(0x3B)}},
        {"Ctrl+letter", {{Event::down, SDLK_c, KMOD_LCTRL}}, {asc(3)}},
        {"repeated Alt key", {{Event::down, SDLK_m, KMOD_LALT}, {Event::text, 0, 0, "m"}, {Event::down, SDLK_m, KMOD_LALT}, {Event::text, 0, 0, "m"}},
         {ext(0x32), ext(0x32)}},
    };
    // Each case gets a new translator, so a key held back at the end of one case can't come out in
    // the next.
    for (const SequenceCase& c : cases) {
        KeyboardTranslator translator;
        std::vector<Key> keys;
        for (const Event& e : c.events) {
            if (e.type == Event::down) {
                // key_down's result is true for the full-screen switch, which is tested below;
                // every sequence here expects false.
                EXPECT_FALSE(translator.key_down(e.sym, e.mod, keys));
            }
            if (e.type == Event::text) translator.text(e.utf8, keys);
            if (e.type == Event::settle) translator.settle(keys);
        }
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

// The true result is all the caller gets: neither key_down nor the settle after it adds Enter or
// any text to keys.
TEST(KeyboardTranslator, AltEnterSwitchesFullScreenAndDeliversNothing) {
    KeyboardTranslator translator;
    std::vector<Key> keys;
    EXPECT_TRUE(translator.key_down(SDLK_RETURN, KMOD_LALT, keys));
    translator.settle(keys);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace kadenzo::platform
