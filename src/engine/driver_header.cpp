// Reading and writing driver files and their records, one field at a time in
// little-endian order, so the layout never depends on the compiler's packing.
#include "engine/driver_header.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/file_access.h"

namespace kadenzo {

namespace {

// Sequential little-endian reader over a fixed span.
class LeReader {
public:
    // Each read advances pos_ by the width of its field, so fields must be read in file order; the
    // decoders assert that the final position equals the record size.
    explicit LeReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t u8() { return bytes_[pos_++]; }
    uint16_t u16() {
        // Low byte first: the bytes 0x34 then 0x12 give 0x1234.
        uint16_t v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    template <typename T, std::size_t N>
    void array(std::array<T, N>& out) {
        // Each element takes exactly one byte, so an 8-element char array consumes 8 bytes.
        for (auto& b : out) b = static_cast<T>(bytes_[pos_++]);
    }
    // Used only by the decoders' asserts, which check that every byte of the record was consumed.
    std::size_t pos() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Sequential little-endian writer into a fixed span.
class LeWriter {
public:
    // Mirrors LeReader. The encoders write fields in the same order the decoders read them, so
    // decoding and then encoding a record gives back the same bytes.
    explicit LeWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}
    void u8(uint8_t v) { bytes_[pos_++] = v; }
    void u16(uint16_t v) {
        // 0x1234 is written as 0x34, then 0x12.
        bytes_[pos_++] = static_cast<uint8_t>(v & 0xFF);
        bytes_[pos_++] = static_cast<uint8_t>(v >> 8);
    }
    template <typename T, std::size_t N>
    void array(const std::array<T, N>& in) {
        for (auto b : in) bytes_[pos_++] = static_cast<uint8_t>(b);
    }
    std::size_t pos() const { return pos_; }

private:
    std::span<uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Lets FilePtr close its file when it goes out of scope; unique_ptr never calls the deleter for a
// null pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Checks only the four magic bytes; any span shorter than four is rejected.
bool begins_with_magic(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "SEDR", 4) == 0;
}

}  // namespace

// The fields are read in the order of driver_header_offset; the span's size of 80 is fixed at
// compile time.
DriverHeader decode_driver_header(std::span<const uint8_t, DRIVER_HEADER_SIZE> bytes) {
    LeReader in(bytes);
    DriverHeader h;
    in.array(h.magic);
    h.reserved_4 = in.u16();
    in.array(h.home_name);
    h.kind_flags = in.u8();
    h.class_flags = in.u8();
    h.driver_id = in.u16();
    h.code_length = in.u16();
    h.reserved_20 = in.u16();
    h.base_port = in.u16();
    h.irq = in.u8();
    h.output_port_count = in.u8();
    h.input_port_count = in.u8();
    h.com_port = in.u8();
    h.lpt_port = in.u8();
    h.synth_kind = in.u8();
    h.reserved_30 = in.u16();
    h.special_value = in.u8();
    in.array(h.reserved_33);
    in.array(h.description);
    // Fires if a field is added or resized here without matching its width in the struct or the
    // offsets.
    assert(in.pos() == DRIVER_HEADER_SIZE);
    return h;
}

std::array<uint8_t, DRIVER_HEADER_SIZE> encode_driver_header(const DriverHeader& h) {
    // Zero-initialised, so any byte the writer skips stays 0.
    std::array<uint8_t, DRIVER_HEADER_SIZE> bytes{};
    LeWriter out(bytes);
    out.array(h.magic);
    out.u16(h.reserved_4);
    out.array(h.home_name);
    out.u8(h.kind_flags);
    out.u8(h.class_flags);
    out.u16(h.driver_id);
    out.u16(h.code_length);
    out.u16(h.reserved_20);
    out.u16(h.base_port);
    out.u8(h.irq);
    out.u8(h.output_port_count);
    out.u8(h.input_port_count);
    out.u8(h.com_port);
    out.u8(h.lpt_port);
    out.u8(h.synth_kind);
    out.u16(h.reserved_30);
    out.u8(h.special_value);
    out.array(h.reserved_33);
    out.array(h.description);
    assert(out.pos() == DRIVER_HEADER_SIZE);
    return bytes;
}

// The same scheme for the 74-byte record, in the order of interface_driver_offset.
InterfaceDriver decode_interface_driver(std::span<const uint8_t, INTERFACE_DRIVER_SIZE> bytes) {
    LeReader in(bytes);
    InterfaceDriver r;
    in.array(r.name);
    r.kind_flags = in.u8();
    r.class_flags = in.u8();
    r.driver_id = in.u16();
    r.memory_size = in.u16();
    in.array(r.reserved_14);
    r.base_port = in.u16();
    r.irq = in.u8();
    r.output_port_count = in.u8();
    r.input_port_count = in.u8();
    r.com_port = in.u8();
    r.lpt_port = in.u8();
    r.synth_kind = in.u8();
    in.array(r.reserved_24);
    r.special_value = in.u8();
    in.array(r.reserved_27);
    in.array(r.description);
    assert(in.pos() == INTERFACE_DRIVER_SIZE);
    return r;
}

std::array<uint8_t, INTERFACE_DRIVER_SIZE> encode_interface_driver(const InterfaceDriver& r) {
    std::array<uint8_t, INTERFACE_DRIVER_SIZE> bytes{};
    LeWriter out(bytes);
    out.array(r.name);
    out.u8(r.kind_flags);
    out.u8(r.class_flags);
    out.u16(r.driver_id);
    out.u16(r.memory_size);
    out.array(r.reserved_14);
    out.u16(r.base_port);
    out.u8(r.irq);
    out.u8(r.output_port_count);
    out.u8(r.input_port_count);
    out.u8(r.com_port);
    out.u8(r.lpt_port);
    out.u8(r.synth_kind);
    out.array(r.reserved_24);
    out.u8(r.special_value);
    out.array(r.reserved_27);
    out.array(r.description);
    assert(out.pos() == INTERFACE_DRIVER_SIZE);
    return bytes;
}

// The size test comes first, so offsets 14 and 15 lie within the span. With the defaults, kind
// 0x01 and class 0x02 are accepted; class 0x04 is rejected because it shares no bit with 3.
bool driver_header_accepted(std::span<const uint8_t> file_start, uint8_t kind_bits,
                            uint8_t class_bits) {
    if (file_start.size() < DRIVER_HEADER_SIZE || !begins_with_magic(file_start)) return false;
    return (file_start[driver_header_offset::kind_flags] & kind_bits) != 0 &&
           (file_start[driver_header_offset::class_flags] & class_bits) != 0;
}

// "DRUM.SDR" gives "DRUM" and "LONGDRIVERNAME.X" gives "LONGDRIV". With no dot, find returns npos
// and the whole name is kept before being cut to 8.
std::string driver_base_name(std::string_view file_name) {
    std::string_view base = file_name.substr(0, file_name.find('.'));
    return std::string(base.substr(0, DRIVER_NAME_SIZE));
}

InterfaceDriver make_interface_driver(const DriverHeader& h, std::string_view file_name) {
    InterfaceDriver r;
    // The base name is at most 8 characters, so it always fits the name field.
    set_fixed_text(r.name, driver_base_name(file_name));
    r.kind_flags = h.kind_flags;
    r.class_flags = h.class_flags;
    r.driver_id = h.driver_id;
    // Room to align the code on a 16-byte paragraph; a code length so large
    // that the sum leaves 16 bits is held at the largest size instead of
    // wrapping round to a tiny block.
    r.memory_size = static_cast<uint16_t>(std::min<int>(h.code_length + 16, 0xFFFF));
    // The 16-bit reserved value is split into two bytes, low first, just as it lies in the file.
    r.reserved_14 = {static_cast<uint8_t>(h.reserved_20 & 0xFF),
                     static_cast<uint8_t>(h.reserved_20 >> 8)};
    r.base_port = h.base_port;
    r.irq = h.irq;
    r.output_port_count = h.output_port_count;
    r.input_port_count = h.input_port_count;
    r.com_port = h.com_port;
    r.lpt_port = h.lpt_port;
    r.synth_kind = h.synth_kind;
    r.reserved_24 = {static_cast<uint8_t>(h.reserved_30 & 0xFF),
                     static_cast<uint8_t>(h.reserved_30 >> 8)};
    r.special_value = h.special_value;
    r.reserved_27 = h.reserved_33;
    r.description = h.description;
    return r;
}

std::string driver_backend_name(const DriverHeader& header, std::span<const uint8_t> code) {
    // Bounded three ways: by the header's code length, by the bytes actually present, and by 64. A
    // file cut short therefore yields a shorter name rather than a read past the data.
    std::size_t n = std::min<std::size_t>({header.code_length, code.size(), MAX_BACKEND_NAME});
    std::size_t end = 0;
    while (end < n && code[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(code.data()), end);
}

// Sizes must match before any byte is compared. The cast to unsigned char keeps bytes above 127
// from reaching tolower as negative values.
bool same_text_any_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> files_with_extension(const std::filesystem::path& directory,
                                              std::string_view extension) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec);
    // The error code ends the loop on a failed open or a failed step, so an unreadable directory
    // gives an empty list instead of throwing.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // extension() includes the dot, so ".SDR" has length 4 for an extension argument "sdr" of
        // length 3.
        const std::string ext = it->path().extension().string();
        std::error_code type_ec;
        if (ext.size() == extension.size() + 1 && same_text_any_case(ext.substr(1), extension) &&
            std::filesystem::is_regular_file(it->path(), type_ec)) {
            names.push_back(it->path().filename().string());
        }
    }
    // A plain byte-wise sort, so uppercase names come before lowercase ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<uint8_t>> read_file_start(const std::filesystem::path& path,
                                                    std::size_t max_bytes) {
    // Without blocking: a named pipe under a driver's name is no driver file.
    std::vector<uint8_t> bytes;
    if (read_regular_file(path.string(), max_bytes, bytes) != ReadStatus::ok) return std::nullopt;
    return bytes;
}

std::optional<DriverFile> read_driver_file(const std::filesystem::path& path) {
    // Reads the header plus at most the 64 bytes a back-end name can use.
    auto bytes = read_file_start(path, DRIVER_HEADER_SIZE + MAX_BACKEND_NAME);
    if (!bytes || bytes->size() < DRIVER_HEADER_SIZE || !begins_with_magic(*bytes)) {
        return std::nullopt;
    }
    std::span<const uint8_t> all(*bytes);
    DriverFile file;
    file.header = decode_driver_header(all.first<DRIVER_HEADER_SIZE>());
    // The subspan after the header may be empty; the name is then empty.
    file.backend_name = driver_backend_name(file.header, all.subspan(DRIVER_HEADER_SIZE));
    return file;
}

namespace {

// Writes `bytes` into a temporary file beside `path` and renames it over the
// target only when every byte was written, so a failed write keeps the old file.
bool replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path temp = path;
    // The temporary file sits in the same directory as the target, so the rename replaces it in a
    // single step.
    temp += ".tmp";
    FilePtr f(std::fopen(temp.c_str(), "wb"));
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // release() keeps FilePtr from closing the file a second time. The fclose result counts,
    // because buffered data is flushed there.
    ok = std::fclose(f.release()) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        // Runs on a failed write, close or rename, so no temporary file is left behind; ec is
        // reused only to silence errors.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

bool write_driver_file(const std::filesystem::path& path, const DriverHeader& header,
                       std::string_view backend_name) {
    // Longer names are refused, so the whole name is read back by read_driver_file.
    if (backend_name.size() > MAX_BACKEND_NAME) return false;
    DriverHeader h = header;
    // The caller's code length is ignored; the name alone decides it.
    h.code_length = static_cast<uint16_t>(backend_name.size());
    const auto head = encode_driver_header(h);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), backend_name.begin(), backend_name.end());
    return replace_file(path, bytes);
}

bool write_driver_header(const std::filesystem::path& path, const DriverHeader& header) {
    // One byte more than the largest driver file, to see that it is larger.
    auto bytes = read_file_start(path, MAX_DRIVER_FILE_SIZE + 1);
    // Reading one byte past the limit shows that the file is too large: a return of 65616 bytes
    // exceeds 80 + 65535.
    if (!bytes || bytes->size() > MAX_DRIVER_FILE_SIZE || !begins_with_magic(*bytes)) return false;
    const auto head = encode_driver_header(header);
    // A file that begins with "SEDR" but is shorter than 80 bytes is padded with zeros to a full
    // header.
    if (bytes->size() < head.size()) bytes->resize(head.size());
    // Only the first 80 bytes are replaced; the code bytes after them are written back unchanged.
    std::copy(head.begin(), head.end(), bytes->begin());
    return replace_file(path, *bytes);
}

}  // namespace kadenzo
