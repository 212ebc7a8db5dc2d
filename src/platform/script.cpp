// The script parser: every line is checked before anything runs, and the
// first line it cannot read is reported with the file name and line number.
#include "platform/script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/coords.h"
#include "platform/key_names.h"

namespace kadenzo::platform {

namespace {

// Splits on spaces and tabs only; runs of them count as one and there is no quoting, which is why
// 'type' reads its text from the raw line instead.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string quoted(std::string_view word) {
    std::string q(1, '\'');
    q += word;
    q += '\'';
    return q;
}

// Lowers only a, so b must already be lower case, as every op name and "left" and "right" are.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// Reads the coordinate pairs from words[1..]; words beyond them are left to the caller.
std::string read_points(const std::vector<std::string_view>& words, int pairs, int* out) {
    const std::string what = quoted(words[0]);
    // Each pair needs two words after the command word: 'drag 1 2 3' has four words where five are
    // needed.
    if (static_cast<int>(words.size()) < 1 + 2 * pairs)
        return what + (pairs == 1 ? " needs X Y" : " needs X1 Y1 X2 Y2");
    for (int i = 0; i < 2 * pairs; ++i) {
        const std::string_view word = words[1 + i];
        int value = 0;
        // from_chars accepts no leading '+' or space, and the end check rejects trailing text such
        // as "12px".
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size()) return what + ": " + quoted(word) + " is not a number";
        const bool is_x = i % 2 == 0;
        // Both bounds are inclusive: x runs 0..LOGICAL_WIDTH-1, y 0..LOGICAL_HEIGHT-1.
        const int limit = is_x ? LOGICAL_WIDTH - 1 : LOGICAL_HEIGHT - 1;
        if (value < 0 || value > limit)
            return what + ": " + (is_x ? "x " : "y ") + std::string(word) + " is outside 0.." + std::to_string(limit);
        out[i] = value;
    }
    return "";
}

// used counts the words already consumed, command word included; any word beyond them is reported.
std::string no_more_words(const std::vector<std::string_view>& words, std::size_t used) {
    if (words.size() <= used) return "";
    return quoted(words[0]) + ": unexpected " + quoted(words[used]);
}

std::string parse_pointer_command(const std::vector<std::string_view>& words, ScriptCommand& cmd) {
    // drag and quickdrag read two points; the others read one and copy it into the second, so x2
    // and y2 are always set.
    const int pairs = cmd.op == ScriptOp::drag || cmd.op == ScriptOp::quickdrag ? 2 : 1;
    int v[4] = {0, 0, 0, 0};
    if (std::string error = read_points(words, pairs, v); !error.empty()) return error;
    cmd.x1 = v[0];
    cmd.y1 = v[1];
    cmd.x2 = pairs == 2 ? v[2] : v[0];
    cmd.y2 = pairs == 2 ? v[3] : v[1];
    std::size_t used = 1 + 2 * pairs;
    // An optional button word after the point; "left" leaves cmd.button as ScriptCommand
    // initialises it, "right" sets BUTTON_RIGHT.
    if ((cmd.op == ScriptOp::press || cmd.op == ScriptOp::release) && words.size() > used) {
        if (same_word(words[used], "right")) cmd.button = BUTTON_RIGHT;
        else if (!same_word(words[used], "left")) return quoted(words[0]) + ": unexpected " + quoted(words[used]) + " (left or right)";
        ++used;
    }
    return no_more_words(words, used);
}

// `type "text"`: the rest of the line after the command word.
std::string parse_type(std::string_view rest, ScriptCommand& cmd) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i == rest.size() || rest[i] != '"') return "'type' needs its text in double quotes";
    for (++i; i < rest.size() && rest[i] != '"'; ++i) {
        char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) c = rest[++i];
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 126) return "'type': only ASCII characters can be typed";
        cmd.keys.push_back(Key{code, false});
    }
    if (i == rest.size()) return "'type': missing closing quote";
    // Only spaces and tabs may follow the closing quote; a trailing '#' remark is an error here.
    for (++i; i < rest.size(); ++i) {
        if (rest[i] != ' ' && rest[i] != '\t') return "'type': unexpected text after the closing quote";
    }
    return "";
}

std::string parse_argument_command(const std::vector<std::string_view>& words, std::string_view line, ScriptCommand& cmd) {
    const std::string what = quoted(words[0]);
    switch (cmd.op) {
    case ScriptOp::key: {
        if (words.size() < 2) return "'key' needs a key name";
        const auto key = key_from_name(words[1]);
        if (!key) return "'key': unknown key name " + quoted(words[1]);
        cmd.keys.push_back(*key);
        return no_more_words(words, 2);
    }
    case ScriptOp::wait: {
        if (words.size() < 2) return "'wait' needs a time in milliseconds";
        // Parsed straight into cmd.ms; a negative value, or anything but digits with an optional
        // leading '-', is rejected.
        const auto [end, ec] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), cmd.ms);
        if (ec != std::errc() || end != words[1].data() + words[1].size() || cmd.ms < 0)
            return "'wait': " + quoted(words[1]) + " is not a time in milliseconds";
        return no_more_words(words, 2);
    }
    case ScriptOp::shot:
        if (words.size() < 2) return "'shot' needs a file name";
        cmd.file = std::string(words[1]);
        return no_more_words(words, 2);
    case ScriptOp::type:
        // The words point into line, so the offset just past the command word gives the rest of
        // the raw line, with the spaces inside the quotes kept.
        return parse_type(line.substr(static_cast<std::size_t>(words[0].data() + words[0].size() - line.data())), cmd);
    case ScriptOp::quit:
        return no_more_words(words, 1);
    default:
        return what + " is not a command";
    }
}

struct OpName {
    const char* name;
    ScriptOp op;
};
// Matched without regard to case, so "CLICK" and "Click" are click.
constexpr OpName op_names[] = {
    {"move", ScriptOp::move},   {"click", ScriptOp::click}, {"rclick", ScriptOp::rclick}, {"tap", ScriptOp::tap},
    {"press", ScriptOp::press}, {"release", ScriptOp::release}, {"drag", ScriptOp::drag},
    {"quickdrag", ScriptOp::quickdrag},
    {"key", ScriptOp::key},     {"type", ScriptOp::type},   {"wait", ScriptOp::wait},
    {"shot", ScriptOp::shot},   {"quit", ScriptOp::quit},
};

// One non-blank, non-comment line; returns the error text or "".
std::string parse_line(std::string_view line, ScriptCommand& cmd) {
    // words is never empty here: parse_script skips blank lines after trimming, so words[0]
    // exists.
    const std::vector<std::string_view> words = split_words(line);
    const OpName* found = nullptr;
    for (const OpName& entry : op_names) {
        if (same_word(words[0], entry.name)) found = &entry;
    }
    if (!found) return "unknown command " + quoted(words[0]);
    cmd.op = found->op;
    switch (cmd.op) {
    case ScriptOp::move:
    case ScriptOp::click:
    case ScriptOp::rclick:
    case ScriptOp::tap:
    case ScriptOp::press:
    case ScriptOp::release:
    case ScriptOp::drag:
    case ScriptOp::quickdrag:
        return parse_pointer_command(words, cmd);
    default:
        return parse_argument_command(words, line, cmd);
    }
}

// A trailing '\r' is stripped too, so files with CRLF line ends parse the same.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Every line counts toward line_number, blank and comment lines included, so errors name the line
// as it stands in the file. On the first error the commands are cleared, so a half-read script
// never runs.
ScriptParse parse_script(std::string_view text, const std::string& file_name) {
    ScriptParse result;
    result.script.file = file_name;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // A last line with no newline is still read, and text then becomes empty.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        // A line is a comment only when '#' is its first non-blank character.
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand cmd;
        cmd.line = line_number;
        if (std::string error = parse_line(line, cmd); !error.empty()) {
            result.error = file_name + ":" + std::to_string(line_number) + ": " + error;
            result.error_line = line_number;
            result.script.commands.clear();
            return result;
        }
        result.script.commands.push_back(std::move(cmd));
    }
    return result;
}

ScriptParse load_script(const std::string& path) {
    ScriptParse failed;
    failed.script.file = path;
    std::error_code ec;
    // Checked before opening so that a directory gets its own message; if the check itself fails,
    // ec holds the reason and the open below reports the error.
    if (std::filesystem::is_directory(path, ec)) {
        failed.error = path + ": can't read the script: it is a directory";
        return failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is read right after the failed open, for the system's reason.
        failed.error = path + ": can't read the script: " + std::strerror(errno);
        return failed;
    }
    // Read whole in binary mode; any '\r' before a newline is removed later by trim.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // bad() marks a failure during the read, as opposed to the ordinary end of the file.
    if (in.bad()) {
        failed.error = path + ": can't read the script: read error";
        return failed;
    }
    return parse_script(text, path);
}

}  // namespace kadenzo::platform
