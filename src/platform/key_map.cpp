// The key table: SDL key codes with their BIOS codes plain, with Shift, with
// Ctrl and with Alt, as the PC keyboard service reported them.
#include "platform/key_map.h"

#include "platform/keys.h"

namespace kadenzo::platform {

namespace {

constexpr int NONE = -1;
constexpr int X(int scan) { return 0x100 | scan; }  // an extended key in the table

struct KeyRow {
    SDL_Keycode sym;
    int plain, shift, ctrl, alt;
};

// Keys that never produce text. Alt+Enter is taken by the window.
constexpr KeyRow key_rows[] = {
    {SDLK_RETURN, 13, 13, 10, NONE},      {SDLK_KP_ENTER, 13, 13, 10, NONE},
    {SDLK_ESCAPE, 27, 27, 27, 27},        {SDLK_BACKSPACE, 8, 8, 127, X(0x0E)},
    {SDLK_TAB, 9, X(0x0F), X(0x94), X(0xA5)},
    {SDLK_F1, X(0x3B), X(0x54), X(0x5E), X(0x68)}, {SDLK_F2, X(0x3C), X(0x55), X(0x5F), X(0x69)},
    {SDLK_F3, X(0x3D), X(0x56), X(0x60), X(0x6A)}, {SDLK_F4, X(0x3E), X(0x57), X(0x61), X(0x6B)},
    {SDLK_F5, X(0x3F), X(0x58), X(0x62), X(0x6C)}, {SDLK_F6, X(0x40), X(0x59), X(0x63), X(0x6D)},
    {SDLK_F7, X(0x41), X(0x5A), X(0x64), X(0x6E)}, {SDLK_F8, X(0x42), X(0x5B), X(0x65), X(0x6F)},
    {SDLK_F9, X(0x43), X(0x5C), X(0x66), X(0x70)}, {SDLK_F10, X(0x44), X(0x5D), X(0x67), X(0x71)},
    {SDLK_F11, X(0x85), X(0x87), X(0x89), X(0x8B)}, {SDLK_F12, X(0x86), X(0x88), X(0x8A), X(0x8C)},
    {SDLK_HOME, X(0x47), X(0x47), X(0x77), X(0x97)}, {SDLK_UP, X(0x48), X(0x48), X(0x8D), X(0x98)},
    {SDLK_PAGEUP, X(0x49), X(0x49), X(0x84), X(0x99)}, {SDLK_LEFT, X(0x4B), X(0x4B), X(0x73), X(0x9B)},
    {SDLK_RIGHT, X(0x4D), X(0x4D), X(0x74), X(0x9D)}, {SDLK_END, X(0x4F), X(0x4F), X(0x75), X(0x9F)},
    {SDLK_DOWN, X(0x50), X(0x50), X(0x91), X(0xA0)}, {SDLK_PAGEDOWN, X(0x51), X(0x51), X(0x76), X(0xA1)},
    {SDLK_INSERT, X(0x52), X(0x52), X(0x92), X(0xA2)}, {SDLK_DELETE, X(0x53), X(0x53), X(0x93), X(0xA3)},
};

// The keypad with Num Lock off works as the cursor block.
constexpr SDL_Keycode keypad_as[][2] = {
    {SDLK_KP_7, SDLK_HOME}, {SDLK_KP_8, SDLK_UP},    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT}, {SDLK_KP_6, SDLK_RIGHT}, {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN}, {SDLK_KP_3, SDLK_PAGEDOWN}, {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
};

KeyMapping deliver(int code) {
    if (code == NONE) return {KeyMapping::Kind::drop, {}, false};
    return {KeyMapping::Kind::key, Key{code & 0xFF, (code & 0x100) != 0}, false};
}

std::optional<KeyMapping> map_table_key(SDL_Keycode sym, bool shift, bool ctrl, bool alt) {
    for (const KeyRow& row : key_rows) {
        if (row.sym != sym) continue;
        if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) return KeyMapping{KeyMapping::Kind::fullscreen, {}, false};
        return deliver(alt ? row.alt : ctrl ? row.ctrl : shift ? row.shift : row.plain);
    }
    return std::nullopt;
}

// Alt (or else Ctrl) with a key that would otherwise type a character.
KeyMapping map_printable(SDL_Keycode sym, bool alt, bool shift) {
    const bool letter = sym >= SDLK_a && sym <= SDLK_z;
    if (alt) {
        if (letter) return deliver(X(letter_scan_code(static_cast<char>(sym))));
        if (sym >= SDLK_1 && sym <= SDLK_9) return deliver(X(SCAN_ALT_1 + (sym - SDLK_1)));
        if (sym == SDLK_0) return deliver(X(SCAN_ALT_1 + 9));
        if (sym == SDLK_MINUS) return deliver(X(0x82));
        if (sym == SDLK_EQUALS) return deliver(X(0x83));
        return deliver(NONE);
    }
    if (sym == SDLK_z && shift) return deliver(25);  // Ctrl+Shift+Z redoes, as Ctrl+Y
    if (letter) return deliver(sym - SDLK_a + 1);  // Ctrl-A .. Ctrl-Z are 1..26
    return deliver(NONE);
}

}  // namespace

KeyMapping map_key(SDL_Keycode sym, uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // AltGr reported as Mode is never Alt; a right Alt alone may be AltGr.
    const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
    const bool right_alt_only = alt && (mod & KMOD_LALT) == 0;
    if ((mod & KMOD_NUM) == 0) {
        for (const auto& pair : keypad_as) {
            if (pair[0] == sym) sym = pair[1];
        }
    }
    if (auto mapped = map_table_key(sym, shift, ctrl, alt)) return *mapped;
    const bool printable = sym >= 32 && sym < 127;
    if (!printable || (!alt && !ctrl)) return {};
    KeyMapping mapping = map_printable(sym, alt, shift);
    mapping.maybe_altgr = right_alt_only && !ctrl;
    return mapping;
}

void text_to_keys(std::string_view utf8, std::vector<Key>& out) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Continuation and lead bytes of longer characters are all >= 0x80.
        if (byte >= 0x20 && byte < 0x7F) out.push_back(ascii_key(byte));
    }
}

bool KeyboardTranslator::key_down(SDL_Keycode sym, uint16_t mod, std::vector<Key>& out) {
    settle(out);
    drop_next_text_ = false;
    const KeyMapping mapping = map_key(sym, mod);
    switch (mapping.kind) {
    case KeyMapping::Kind::text:
        return false;
    case KeyMapping::Kind::fullscreen:
        return true;
    case KeyMapping::Kind::drop:
        // With AltGr such a key types a character ("|", "@", "{"): keep its text.
        drop_next_text_ = !mapping.maybe_altgr;
        return false;
    case KeyMapping::Kind::key:
        if (mapping.maybe_altgr) {
            pending_ = mapping.key;
            pending_sym_ = sym;
            return false;
        }
        out.push_back(mapping.key);
        drop_next_text_ = true;
        return false;
    }
    return false;
}

void KeyboardTranslator::text(std::string_view utf8, std::vector<Key>& out) {
    if (pending_) {
        // Right Alt as Alt leaves the character alone; as AltGr it changes it.
        const bool plain_char = utf8.size() == 1 && (static_cast<SDL_Keycode>(utf8[0]) == pending_sym_ ||
                                                     static_cast<SDL_Keycode>(utf8[0] | 0x20) == pending_sym_);
        if (plain_char) out.push_back(*pending_);
        else text_to_keys(utf8, out);
        pending_.reset();
        return;
    }
    if (drop_next_text_) {
        drop_next_text_ = false;
        return;
    }
    text_to_keys(utf8, out);
}

void KeyboardTranslator::settle(std::vector<Key>& out) {
    if (!pending_) return;
    // No text came with it, so it was Alt; text arriving late is its echo.
    out.push_back(*pending_);
    pending_.reset();
    drop_next_text_ = true;
}

}  // namespace kadenzo::platform
