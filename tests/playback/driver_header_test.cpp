// Driver files: the acceptance test, the header's byte layout, the
// InterfaceDriver record built from it, and reading and writing the files.
#include "engine/driver_header.h"

#include <gtest/gtest.h>

#include <fstream>

#include "playback_test_util.h"

namespace kadenzo {
namespace {

// A header with a different value in every field, reserved ones included.
DriverHeader sample_header() {
    // Every field gets its own value, so a field written at the wrong offset shows up in the
    // layout test. Each 16-bit and reserved value spells its own offsets: reserved_4 = 0x0504 puts
    // 0x04 at byte 4 and 0x05 at byte 5, and reserved_33 puts 0x33 to 0x39 at bytes 33 to 39.
    DriverHeader h;
    h.reserved_4 = 0x0504;
    set_fixed_text(h.home_name, "monitor");
    h.kind_flags = 0x01;
    h.class_flags = 0x02;
    h.driver_id = 0x1106;
    h.code_length = 7;
    h.reserved_20 = 0x2120;
    h.base_port = 0x03F8;
    h.irq = 4;
    h.output_port_count = 16;
    h.input_port_count = 8;
    h.com_port = 2;
    h.lpt_port = 3;
    h.synth_kind = 1;
    h.reserved_30 = 0x3130;
    h.special_value = 0x77;
    h.reserved_33 = {0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    set_fixed_text(h.description, "MIDI Monitor File");
    return h;
}

// The encoded header is copied into a vector so the acceptance cases can resize it and overwrite
// single bytes.
std::vector<uint8_t> good_file_start() {
    auto bytes = encode_driver_header(sample_header());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The good header is resized to `size`, any new bytes being 0xAA, and then the byte at poke_at is
// replaced, but only if it lies inside the resized data.
struct AcceptCase {
    const char* what;
    std::size_t size;
    std::size_t poke_at;  // DRIVER_HEADER_SIZE = no change
    uint8_t poke;
    bool accepted;
};

TEST(DriverHeader, AcceptanceTable) {
    // The rows require the case-sensitive magic "SEDR" in bytes 0 to 3, at least 80 bytes, bit 0
    // set in the kind flags at byte 14, and bit 0 or bit 1 set in the class flags at byte 15. The
    // other bits of those bytes do not matter.
    const AcceptCase cases[] = {
        {"good, exactly 80 bytes", 80, DRIVER_HEADER_SIZE, 0, true},
        {"good, with code after it", 90, DRIVER_HEADER_SIZE, 0, true},
        {"79 bytes", 79, DRIVER_HEADER_SIZE, 0, false},
        {"empty", 0, DRIVER_HEADER_SIZE, 0, false},
        {"magic SEDX", 80, 3, 'X', false},
        {"magic in lower case", 80, 0, 's', false},
        {"kind flags 0", 80, 14, 0x00, false},
        {"kind bit 1 only", 80, 14, 0x02, false},
        {"kind all bits", 80, 14, 0xFF, true},
        {"class flags 0", 80, 15, 0x00, false},
        {"class bit 0", 80, 15, 0x01, true},
        {"class bit 1", 80, 15, 0x02, true},
        {"class bit 2 only", 80, 15, 0x04, false},
    };
    for (const AcceptCase& c : cases) {
        auto bytes = good_file_start();
        bytes.resize(c.size, 0xAA);
        // With poke_at at DRIVER_HEADER_SIZE, files of 80 bytes or fewer are left alone. In the
        // 90-byte case it zeroes a padding byte after the header, which acceptance ignores.
        if (c.poke_at < bytes.size()) bytes[c.poke_at] = c.poke;
        EXPECT_EQ(driver_header_accepted(bytes), c.accepted) << c.what;
    }
}

TEST(DriverHeader, EveryFieldAtItsOffsetLittleEndian) {
    auto b = encode_driver_header(sample_header());
    // Little-endian: the low byte comes first. For example, bytes 0xF8 0x03 at offset 22 read as
    // 0x03F8.
    auto u16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "SEDR");
    EXPECT_EQ(u16(4), 0x0504);
    // home_name takes 8 bytes at offsets 6 to 13 and is padded with zeros, here "monitor" plus one
    // NUL.
    EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 14), std::string("monitor\0", 8));
    EXPECT_EQ(b[14], 0x01);
    EXPECT_EQ(b[15], 0x02);
    EXPECT_EQ(u16(16), 0x1106);
    EXPECT_EQ(u16(18), 7);
    EXPECT_EQ(u16(20), 0x2120);
    EXPECT_EQ(u16(22), 0x03F8);
    EXPECT_EQ(b[24], 4);
    EXPECT_EQ(b[25], 16);
    EXPECT_EQ(b[26], 8);
    EXPECT_EQ(b[27], 2);
    EXPECT_EQ(b[28], 3);
    EXPECT_EQ(b[29], 1);
    EXPECT_EQ(u16(30), 0x3130);
    EXPECT_EQ(b[32], 0x77);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b[33 + i], 0x33 + i);
    // The description starts at offset 40 and is read up to its NUL. Byte 79, the last header
    // byte, must be 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[40])), "MIDI Monitor File");
    EXPECT_EQ(b[79], 0);

    EXPECT_EQ(decode_driver_header(b), sample_header());
}

TEST(DriverHeader, AnyEightyBytesSurviveDecodeAndEncode) {
    std::array<uint8_t, DRIVER_HEADER_SIZE> bytes{};
    // Each byte is i*37+11 modulo 256, so byte 0 is 11 and byte 1 is 48. Neighbours always differ,
    // so a reserved or magic byte that is dropped or moved breaks the round trip.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_EQ(encode_driver_header(decode_driver_header(bytes)), bytes);
}

TEST(InterfaceDriver, RecordIsHeaderBytesSixOnWithTwoFieldsReplaced) {
    DriverHeader h = sample_header();
    auto header = encode_driver_header(h);
    auto r = encode_interface_driver(make_interface_driver(h, "KADENZO.SED"));
    // The 74-byte record is header bytes 6 to 79. The home name is replaced by the file's base
    // name, and the code length by a memory size.
    ASSERT_EQ(r.size(), 74u);

    EXPECT_EQ(std::string(r.begin(), r.begin() + 8), std::string("KADENZO\0", 8));
    EXPECT_EQ(r[interface_driver_offset::kind_flags], header[14]);
    EXPECT_EQ(r[interface_driver_offset::class_flags], header[15]);
    EXPECT_EQ(r[10] | (r[11] << 8), 0x1106);
    // The memory size is code_length plus 16, here 7 + 16 = 23.
    EXPECT_EQ(r[12] | (r[13] << 8), 7 + 16);  // memory size
    // After the replaced fields, record byte i is header byte i + 6, up to the end.
    for (std::size_t i = 14; i < 74; ++i) EXPECT_EQ(r[i], header[i + 6]) << "record byte " << i;

    // The named offsets of the record's table.
    EXPECT_EQ(r[interface_driver_offset::base_port] | (r[17] << 8), 0x03F8);
    EXPECT_EQ(r[interface_driver_offset::irq], 4);
    EXPECT_EQ(r[interface_driver_offset::output_port_count], 16);
    EXPECT_EQ(r[interface_driver_offset::input_port_count], 8);
    EXPECT_EQ(r[interface_driver_offset::com_port], 2);
    EXPECT_EQ(r[interface_driver_offset::lpt_port], 3);
    EXPECT_EQ(r[interface_driver_offset::synth_kind], 1);
    EXPECT_EQ(r[interface_driver_offset::special_value], 0x77);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[interface_driver_offset::description])),
              "MIDI Monitor File");
}

TEST(InterfaceDriver, NameAndMemorySizeEdgeCases) {
    // The base name is the text before the first dot, cut to 8 characters. A name without a dot is
    // kept whole.
    EXPECT_EQ(driver_base_name("kadenzo.sed"), "kadenzo");
    EXPECT_EQ(driver_base_name("LONGNAME9.SED"), "LONGNAME");
    EXPECT_EQ(driver_base_name("a.b.sed"), "a");
    EXPECT_EQ(driver_base_name("noext"), "noext");

    DriverHeader h = sample_header();
    h.code_length = 0xFFF8;  // + 16 does not fit in 16 bits
    // The memory size saturates: 0xFFF8 + 16 = 0x10008 does not fit in 16 bits, so it becomes
    // 0xFFFF and does not wrap to 8.
    EXPECT_EQ(make_interface_driver(h, "x.sed").memory_size, 0xFFFF);

    std::array<uint8_t, INTERFACE_DRIVER_SIZE> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    EXPECT_EQ(encode_interface_driver(decode_interface_driver(bytes)), bytes);
}

TEST(DriverHeader, BackendNameFollowsTheHeader) {
    DriverHeader h;
    const uint8_t code[] = {'m', 'o', 'n', 'i', 't', 'o', 'r', 'X', 'Y'};
    h.code_length = 7;
    // The name is at most code_length bytes of the code, and it stops early at the end of the code
    // or at the first NUL. A length of 0 gives an empty name.
    EXPECT_EQ(driver_backend_name(h, code), "monitor");  // bytes beyond the length ignored
    h.code_length = 20;
    EXPECT_EQ(driver_backend_name(h, code), "monitorXY");  // short code taken as it is
    const uint8_t padded[] = {'s', 'y', 'n', 't', 'h', 0, 0, 0};
    h.code_length = 8;
    EXPECT_EQ(driver_backend_name(h, padded), "synth");
    h.code_length = 0;
    EXPECT_EQ(driver_backend_name(h, code), "");
}

TEST(DriverFile, WriteReadAndRewriteHeader) {
    TempDir dir;
    auto path = dir.path() / "monitor.drv";
    ASSERT_TRUE(write_driver_file(path, sample_header(), "monitor"));
    // 87 bytes are the 80-byte header plus the 7 bytes of "monitor".
    EXPECT_EQ(std::filesystem::file_size(path), 87u);
    auto file = read_driver_file(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header, sample_header());
    EXPECT_EQ(file->backend_name, "monitor");

    DriverHeader edited = sample_header();
    edited.irq = 7;
    edited.special_value = 200;
    // write_driver_header replaces only the header bytes, so the back-end name after them has to
    // read back the same.
    ASSERT_TRUE(write_driver_header(path, edited));
    file = read_driver_file(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header, edited);
    EXPECT_EQ(file->backend_name, "monitor");  // the code is untouched
}

TEST(DriverFile, DamagedFilesAreNotDrivers) {
    TempDir dir;
    EXPECT_FALSE(read_driver_file(dir.path() / "missing.drv"));

    auto good = good_file_start();
    auto short_file = dir.path() / "short.drv";
    write_bytes(short_file, std::vector<uint8_t>(good.begin(), good.begin() + 79));
    EXPECT_FALSE(read_driver_file(short_file));

    auto not_sedr = dir.path() / "other.drv";
    good[0] = 'X';
    write_bytes(not_sedr, good);
    EXPECT_FALSE(read_driver_file(not_sedr));
    // A file that is not a driver is refused for header writes. read_file_start then shows that
    // its first byte was not overwritten.
    EXPECT_FALSE(write_driver_header(not_sedr, sample_header()));
    EXPECT_EQ(read_file_start(not_sedr, 200)->at(0), 'X');  // left as it was
}

}  // namespace
}  // namespace kadenzo
