// Escaping outside text byte by byte, UTF-8 sequences checked whole.
#include "base/outside_text.h"

#include <cstdint>

namespace kadenzo {

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// start of `text` (no overlong form, no surrogate, at most U+10FFFF), or 0.
std::size_t utf8_sequence(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    std::size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    // U+0080..U+009F are the C1 controls: a terminal may act on them.
    if (lead == 0xC2 && byte(1) <= 0x9F) return 0;
    // U+2028..U+202E and U+2066..U+2069 break lines or turn the direction
    // of what follows them around.
    if (lead == 0xE2 && ((byte(1) == 0x80 && byte(2) >= 0xA8 && byte(2) <= 0xAE) ||
                         (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9)))
        return 0;
    return length;
}

void escape(std::string& out, uint8_t byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<uint8_t>(text.front());
        if (byte >= 0x20 && byte < 0x7F) {
            out += text.front();
            text.remove_prefix(1);
        } else if (const std::size_t n = byte >= 0x80 ? utf8_sequence(text) : 0; n > 0) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        } else {
            escape(out, byte);
            text.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace kadenzo
