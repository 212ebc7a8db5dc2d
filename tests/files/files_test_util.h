// Helpers of the file tests: a context whose fatal exit can be watched, a
// scratch directory, little-endian byte building for hand-made files, and a
// fingerprint of everything a document load may change.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/note_store.h"

namespace kadenzo::test {

// A version-2 document ends with this many bytes behind its notes: the
// score and the parts that follow it.
constexpr size_t kDocumentTailSize = 6498;

struct ExitCalled {
    int code;
};

inline std::unique_ptr<Context> make_context(int16_t display_type = 15) {
    Hooks hooks;
    hooks.exit_program = [](int code) { throw ExitCalled{code}; };
    return std::make_unique<Context>(std::move(hooks), display_type);
}

// A fresh directory under /tmp, the current directory while it lives (the
// name buffers hold short names relative to it, as in the program), removed
// with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/kadenzo-files-XXXXXX";
        path_ = ::mkdtemp(name);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // Names of everything in the directory.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        return out;
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends little-endian values, for files built by hand in the tests.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& b(int x) { v.push_back(static_cast<uint8_t>(x)); return *this; }
    Bytes& w(int x) { return b(x & 0xFF).b((x >> 8) & 0xFF); }
    Bytes& words(int n, int x) { for (int i = 0; i < n; ++i) w(x); return *this; }
    Bytes& zeros(int n) { for (int i = 0; i < n; ++i) b(0); return *this; }
    Bytes& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return w(u & 0xFFFF).w(u >> 16);
    }
    // A character array of n bytes holding s and its NUL.
    Bytes& text(const char* s, int n) {
        const int len = static_cast<int>(std::strlen(s));
        for (int i = 0; i < n; ++i) b(i < len ? s[i] : 0);
        return *this;
    }
};

inline void put_word(std::vector<uint8_t>& bytes, size_t at, int value) {
    bytes.at(at) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(at + 1) = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline int get_word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

template <size_t N>
void set_name(std::array<char, N>& name, const char* s) {
    name.fill('\0');
    std::strncpy(name.data(), s, N - 1);
}

template <size_t N>
std::string name_of(const std::array<char, N>& name) {
    return std::string(name.data(), strnlen(name.data(), N));
}

// (line, start, length, loudness) of each note in list order.
inline std::vector<std::array<int, 4>> notes_of(const Context& ctx, int p) {
    std::vector<std::array<int, 4>> out;
    NoteRef ref = ctx.patterns[p].notes;
    for (int i = 0; i < ctx.patterns[p].note_count; ++i) {
        const Note& n = ctx.store.pool[ref];
        out.push_back({n.line, n.start, n.length, n.loudness});
        ref = n.next;
    }
    return out;
}

}  // namespace kadenzo::test
