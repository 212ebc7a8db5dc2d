// Little-endian reading and writing of the binary files, one field at a time.
// The reader never reads past its bytes: the first failure (end of data or a
// value out of its range) is kept with its byte offset and every later read
// returns zero, so a parser can read on and check once at the end of a record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kadenzo {

// The outcome of parsing a file: ok, or the reason and the byte offset where
// reading failed.
struct ReadResult {
    bool ok = true;
    std::string message;
    size_t offset = 0;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes, size_t position = 0)
        : bytes_(bytes), position_(position) {}

    size_t position() const { return position_; }
    size_t size() const { return bytes_.size(); }
    bool ok() const { return result_.ok; }
    const ReadResult& result() const { return result_; }

    // Moves to an absolute offset; past the end is a failure.
    void seek(size_t position);

    uint8_t u8() {
        size_t at = 0;
        return take(1, &at) ? bytes_[at] : 0;
    }
    // n bytes as they are; zeros after a failure.
    void raw(char* out, size_t n);
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        size_t at = 0;
        if (!take(2, &at)) return 0;
        return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32();
    float f32();

    // A value that must lie in [lowest, highest]; `what` names it in the message.
    int16_t i16_in(int lowest, int highest, const char* what);
    uint8_t u8_in(int lowest, int highest, const char* what);
    int8_t i8_in(int lowest, int highest, const char* what);

    // A fixed character array that must hold its terminating NUL.
    template <size_t N>
    void text(std::array<char, N>& out, const char* what) {
        const size_t at = position_;
        raw(out.data(), N);
        if (ok() && !has_nul(out.data(), N)) fail_at(at, std::string(what) + " has no end");
    }

    // Records a failure at `offset` unless an earlier one is already kept.
    void fail_at(size_t offset, std::string message);

private:
    static bool has_nul(const char* s, size_t n);
    // Claims n bytes at the current position; after a failure nothing is claimed.
    bool take(size_t n, size_t* at) {
        *at = position_;
        if (ok() && bytes_.size() - position_ >= n) {
            position_ += n;
            return true;
        }
        return past_end();
    }
    bool past_end();
    void out_of_range(size_t at, const char* what, long value);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    ReadResult result_;
};

class ByteWriter {
public:
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    void reserve(size_t n) { bytes_.reserve(n); }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v);
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void f32(float v);
    template <size_t N>
    void text(const std::array<char, N>& s) {
        for (char c : s) u8(static_cast<uint8_t>(c));
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace kadenzo
