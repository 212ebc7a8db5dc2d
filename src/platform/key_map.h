// SDL keyboard events to keys as the BIOS delivered them. Printable characters
// come from SDL's text input (so keyboard layouts work); key-down events give
// only the keys that have no text: Enter, Escape, function and cursor keys,
// and the Alt and Ctrl combinations.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kadenzo::platform {

struct KeyMapping {
    enum class Kind {
        text,        // nothing now: the character arrives as text input
        key,         // deliver `key`; text this key produces is a duplicate
        drop,        // an Alt or Ctrl combination with no BIOS code: nothing, text dropped
        fullscreen,  // Alt+Enter: the window's full-screen switch, not a key
    };
    Kind kind = Kind::text;
    Key key;
    // Alt came from the right Alt key alone, which is AltGr on many layouts:
    // the text that follows decides between the Alt key and a character.
    bool maybe_altgr = false;
};

// One key-down event (SDL key code and modifier bits) to what it delivers.
KeyMapping map_key(SDL_Keycode sym, uint16_t mod);

// The printable ASCII characters of a text-input event, each as a key;
// characters outside ASCII have no code in the program's fonts and are dropped.
void text_to_keys(std::string_view utf8, std::vector<Key>& out);

// Turns the stream of key-down and text events into keys, so that every key
// arrives exactly once: an Alt+letter never arrives again as text, a printable
// key only as text.
class KeyboardTranslator {
public:
    // Returns true for Alt+Enter (the full-screen switch).
    bool key_down(SDL_Keycode sym, uint16_t mod, std::vector<Key>& out);
    void text(std::string_view utf8, std::vector<Key>& out);
    // Call when the event queue is empty: a right-Alt key with no text after
    // it was an Alt key.
    void settle(std::vector<Key>& out);

private:
    std::optional<Key> pending_;  // right-Alt key waiting for its text
    SDL_Keycode pending_sym_ = 0;
    bool drop_next_text_ = false;
};

}  // namespace kadenzo::platform
