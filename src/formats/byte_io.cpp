// Little-endian field reading with a kept first failure, and field writing.
#include "formats/byte_io.h"

#include <bit>
#include <cstring>
#include <utility>

namespace kadenzo {

// Only the first failure is kept: once ok is false, later calls return at once, so result()
// reports the earliest offset where reading went wrong.
void ByteReader::fail_at(size_t offset, std::string message) {
    if (!result_.ok) return;
    result_.ok = false;
    result_.offset = offset;
    result_.message = std::move(message);
}

bool ByteReader::has_nul(const char* s, size_t n) { return std::memchr(s, 0, n) != nullptr; }

// Always returns false, so take() can end with it. On the first failure the position also jumps to
// the end of the data.
bool ByteReader::past_end() {
    if (ok()) {
        fail_at(position_, "the file ends early");
        position_ = bytes_.size();
    }
    return false;
}

// When the offset is past the end, the failure is recorded at the data's size, not at the offset
// asked for, and the position is clamped to the end.
void ByteReader::seek(size_t position) {
    if (!ok()) return;
    if (position > bytes_.size()) {
        fail_at(bytes_.size(), "the file ends early");
        position_ = bytes_.size();
        return;
    }
    position_ = position;
}

// On failure the output is zero-filled, so text() then sees a NUL and adds no second message.
void ByteReader::raw(char* out, size_t n) {
    size_t at = 0;
    if (take(n, &at))
        std::memcpy(out, bytes_.data() + at, n);
    else
        std::memset(out, 0, n);
}

// Bytes 01 02 03 04 at the position give 0x04030201.
uint32_t ByteReader::u32() {
    size_t at = 0;
    if (!take(4, &at)) return 0;
    return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes_[at + 3]) << 24);
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

void ByteReader::out_of_range(size_t at, const char* what, long value) {
    fail_at(at, std::string(what) + " out of range (" + std::to_string(value) + ")");
}

// The offset is taken before the read, so a failure points at the field's first byte. For example,
// lowest 0 and highest 15 with a stored 20 at offset 12 gives "what out of range (20)" at 12. The
// value is returned even when out of range.
int16_t ByteReader::i16_in(int lowest, int highest, const char* what) {
    const size_t at = position_;
    const int16_t v = i16();
    if (ok() && (v < lowest || v > highest)) out_of_range(at, what, v);
    return v;
}

uint8_t ByteReader::u8_in(int lowest, int highest, const char* what) {
    const size_t at = position_;
    const uint8_t v = u8();
    if (ok() && (v < lowest || v > highest)) out_of_range(at, what, v);
    return v;
}

int8_t ByteReader::i8_in(int lowest, int highest, const char* what) {
    const size_t at = position_;
    const int8_t v = i8();
    if (ok() && (v < lowest || v > highest)) out_of_range(at, what, v);
    return v;
}

// Low byte first: 0x1234 is written as 34 12.
void ByteWriter::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 0x12345678 is written as 78 56 34 12.
void ByteWriter::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
}

void ByteWriter::f32(float v) { u32(std::bit_cast<uint32_t>(v)); }

}  // namespace kadenzo
