// The kit file reader and writer. Reading is token by token: comments in
// braces (nesting) may stand before any kit line, a name runs from its
// opening bracket (or quote, in a table) to the token that closes it, and
// numbers are read the way atoi reads them, then clamped.
#include "formats/kit_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/document_file.h"
#include "formats/safe_file.h"

namespace kadenzo {

namespace {

constexpr std::string_view kMarker = "*KADENZO2*";
constexpr std::string_view kHeading = "{ Name         Chan  Key  Port }";
constexpr std::string_view kLineEnd = "\r\n";
// Kit files are a few hundred bytes; comments may make them longer, but no
// kit needs more than this.
constexpr size_t kMaxKitFileBytes = 1 << 20;

bool is_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class Tokens {
public:
    explicit Tokens(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The next token, or false at the end of the bytes.
    bool next(std::string_view& token) {
        if (pushed_back_) {
            pushed_back_ = false;
            token = last_;
            return true;
        }
        while (at_ < bytes_.size() && is_space(bytes_[at_])) ++at_;
        if (at_ >= bytes_.size()) return false;
        const size_t begin = at_;
        while (at_ < bytes_.size() && !is_space(bytes_[at_])) ++at_;
        last_ = std::string_view(reinterpret_cast<const char*>(bytes_.data()) + begin, at_ - begin);
        token = last_;
        return true;
    }
    void push_back() { pushed_back_ = true; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    std::string_view last_;
    bool pushed_back_ = false;
};

// Skips any comments and gives the first token after them; false at the end
// of the bytes (also inside a comment).
bool next_after_comments(Tokens& tokens, std::string_view& token) {
    for (;;) {
        if (!tokens.next(token)) return false;
        if (token.front() != '{') return true;
        int depth = 0;
        for (;;) {
            if (token.front() == '{') ++depth;
            if (token.back() == '}') --depth;
            if (depth <= 0) break;
            if (!tokens.next(token)) return false;
        }
    }
}

// A name from its first token (which begins with the opening character) up
// to the token holding the closing one. In a kit the opening "[" is dropped
// at the start of any token and an error elsewhere; in a table the one
// quote character opens (first character of the first token) and closes.
bool read_name(Tokens& tokens, std::string_view token, bool table, std::array<char, 12>& out) {
    const char close = table ? '"' : ']';
    std::string name;
    for (bool first = true;; first = false) {
        if (!first) {
            if (!tokens.next(token)) return false;
            if (!name.empty() && name.size() < kKitNameChars && token != std::string_view(&close, 1)) name += ' ';
        }
        bool closed = false;
        for (size_t i = 0; i < token.size(); ++i) {
            const char c = token[i];
            if (table && first && i == 0) continue;
            if (!table && c == '[') {
                if (i == 0) continue;
                return false;
            }
            if (c == close) {
                closed = true;
                continue;
            }
            if (c == '\0') return false;
            if (name.size() < kKitNameChars) name += c;
        }
        if (closed) break;
    }
    if (name.empty()) name.push_back('.');
    out.fill('\0');
    std::memcpy(out.data(), name.data(), name.size());
    return true;
}

// A token read as atoi reads it: an optional sign, then digits up to the
// first other character; no digits is 0. Large values saturate.
int token_number(std::string_view token) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = std::min(value * 10 + (token[i] - '0'), 1000000L);
    return static_cast<int>(negative ? -value : value);
}

bool read_numbers(Tokens& tokens, int* values, int count) {
    std::string_view token;
    for (int i = 0; i < count; ++i) {
        if (!tokens.next(token)) return false;
        values[i] = token_number(token);
    }
    return true;
}

bool read_kit_line(Tokens& tokens, bool table, int port_count, KitFileLine& line) {
    std::string_view token;
    if (!next_after_comments(tokens, token)) return false;
    if (token.front() != (table ? '"' : '[')) return false;
    if (!read_name(tokens, token, table, line.name)) return false;
    int v[4] = {};
    if (!read_numbers(tokens, v, table ? 4 : 3)) return false;
    line.channel = static_cast<uint8_t>(std::clamp(v[0], 1, 16) - 1);
    line.key = static_cast<uint8_t>(std::clamp(v[1], 0, 127));
    // A table's last two values (0..100 and 1..10) are read and not used.
    if (!table) line.port_mask = static_cast<uint16_t>(1u << (std::clamp(v[2], 1, std::clamp(port_count, 1, 16)) - 1));
    return true;
}

}  // namespace

int parse_kit_file(std::span<const uint8_t> bytes, int port_count, KitFileData& out) {
    Tokens tokens(bytes);
    std::string_view first;
    if (!tokens.next(first)) return 1;
    const bool table = first != kMarker;
    if (table) tokens.push_back();
    KitFileData data;
    data.has_ports = !table;
    for (int i = 0; i < kLineCount; ++i)
        if (!read_kit_line(tokens, table, port_count, data.lines[i])) return i + 1;
    out = data;
    return 0;
}

std::string write_kit_file(const Pattern& pattern) {
    std::string text;
    text.append(kMarker).append(kLineEnd).append(kLineEnd);
    text.append(kHeading).append(kLineEnd);
    for (const PatternLine& line : pattern.lines) {
        // Brackets inside a name would end it early or make the file
        // unreadable, so they are left out.
        std::string name;
        for (size_t i = 0; i < kKitNameChars && line.name[i] != '\0'; ++i)
            if (line.name[i] != '[' && line.name[i] != ']') name += line.name[i];
        text.append("[").append(name).append("]").append(12 - name.size(), ' ');
        const int port = line.port_mask == 0 ? 0 : std::countr_zero(line.port_mask) + 1;
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%4d %5d %4d", line.channel + 1, static_cast<uint8_t>(line.key), port);
        text.append(numbers).append(kLineEnd);
    }
    text.append(kLineEnd);
    return text;
}

void apply_kit_file(Context& ctx, int target, const KitFileData& data) {
    for (int i = 0; i < kLineCount; ++i) {
        const KitFileLine& from = data.lines[i];
        if (target < 0) {
            KitLine& to = ctx.kit.lines[i];
            to.name = from.name;
            to.channel = from.channel;
            to.key = from.key;
            continue;
        }
        PatternLine& to = ctx.patterns[target].lines[i];
        to.name = from.name;
        to.channel = from.channel;
        to.key = static_cast<int8_t>(from.key);
        if (data.has_ports) to.port_mask = from.port_mask;
    }
}

int kit_load(Context& ctx, int target, int port_count) {
    if (target < -1 || target >= kPatternCount) return -1;
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(buffer_name(ctx.settings.kit_file_name), kMaxKitFileBytes, bytes)) return -1;
    return kit_load_bytes(ctx, target, bytes, port_count);
}

int kit_load_bytes(Context& ctx, int target, std::span<const uint8_t> bytes, int port_count) {
    if (target < -1 || target >= kPatternCount) return 1;
    KitFileData data;
    const int result = parse_kit_file(bytes, port_count, data);
    if (result != 0) return result;
    apply_kit_file(ctx, target, data);
    return 0;
}

int kit_save(Context& ctx, int p) {
    if (p < 0 || p >= kPatternCount) return 1;
    const std::string path = buffer_name(ctx.settings.kit_file_name);
    if (path.empty()) return 1;
    const std::string text = write_kit_file(ctx.patterns[p]);
    const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
    return write_file_replacing(path, std::span<const uint8_t>(begin, text.size())) ? 0 : 1;
}

}  // namespace kadenzo
