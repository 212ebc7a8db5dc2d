// Damaged documents are refused with the document exactly as it was: files
// cut short at every byte, and a table of values outside their ranges, each
// reported at the offset of the field that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document_sample.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_reader.h"
#include "formats/document_writer.h"
#include "files_test_util.h"
#include "version1_file.h"

namespace kadenzo {
namespace {

// Everything a load may change, as bytes.
std::vector<uint8_t> fingerprint(const Context& ctx) {
    // The store's free count and chain head, the changed flag and the score's first row and
    // measure are added as words, so a change to any of them shows in the comparison as well as
    // the written document.
    test::Bytes extra;
    for (int v : {int(ctx.store.free_count), int(ctx.store.free_list), int(ctx.settings.work_changed),
                  int(ctx.score.first_row), int(ctx.score.first_measure)})
        extra.w(v);
    std::vector<uint8_t> out = write_document(capture_document(ctx));
    out.insert(out.end(), extra.v.begin(), extra.v.end());
    return out;
}

// A document unlike the sample one, so that any partial load would show.
std::unique_ptr<Context> other_document() {
    auto ctx = test::make_context();
    test::set_name(ctx->patterns[2].name, "Mine");
    EXPECT_TRUE(insert_note(*ctx, 2, 4, 3, 2, 7, false));
    EXPECT_TRUE(insert_note(*ctx, 30, 0, 0, 1, 1, false));
    ctx->settings.work_changed = 1;
    ctx->score.first_measure = 6;
    return ctx;
}

std::vector<uint8_t> sample_bytes() {
    auto ctx = test::make_context();
    test::fill_document(*ctx);
    return write_document(capture_document(*ctx));
}

// Offset of pattern p's block in the sample, whose pattern q has (q % 5) + 1 notes.
size_t block(int p) {
    // The first pattern block starts at offset 169, and each block is 570 bytes plus 4 per note;
    // for example block(2) = 169 + 574 + 578 = 1321.
    size_t at = 169;
    for (int q = 0; q < p; ++q) at += 570 + 4 * (q % 5 + 1);
    return at;
}

// Every shorter file, for the sample document and for a version-1 document.
class TruncationTest : public ::testing::TestWithParam<int> {};

TEST_P(TruncationTest, EveryTruncationIsRefusedAtTheEndWithTheDocumentUnchanged) {
    // Parameter 2 tests the sample document and 1 a version-1 document, so both file layouts are
    // cut at every length.
    const std::vector<uint8_t> bytes = GetParam() == 2 ? sample_bytes() : test::v1_document(3, 100);
    auto ctx = other_document();
    const std::vector<uint8_t> before = fingerprint(*ctx);
    DocumentFile data;  // reused: the reading alone decides refusal
    // Every proper prefix is tried, from the empty file up to one byte short.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::span<const uint8_t> cut(bytes.data(), length);
        const ReadResult r = read_document(cut, ctx->settings.display_type, data);
        ASSERT_FALSE(r.ok) << length;
        // The failing field is the one that runs past the end (at most a
        // notepad line of 84 bytes).
        ASSERT_EQ(r.message, "the file ends early") << length;
        // The reported offset never lies past the cut, and it lies less than 84 bytes before it,
        // so it names the field that was cut rather than an earlier one.
        ASSERT_LE(r.offset, length) << length;
        ASSERT_LT(length - r.offset, 84u) << length;
        // The full load is run only on every 97th length and within 200 bytes of either end; the
        // reading alone is run on every length.
        if (length % 97 == 0 || length < 200 || length + 200 > bytes.size()) {
            ASSERT_FALSE(load_document_bytes(*ctx, cut).ok);
            ASSERT_EQ(fingerprint(*ctx), before) << length;
        }
    }
    // After all these refusals, the complete file still loads into the same context.
    ASSERT_TRUE(load_document_bytes(*ctx, bytes).ok);
}

INSTANTIATE_TEST_SUITE_P(Versions, TruncationTest, ::testing::Values(1, 2));

struct Damage {
    const char* what;
    size_t offset;     // where the damage is written
    std::vector<uint8_t> bytes;
    // Usually equal to offset; it differs when the damage makes a later field wrong.
    size_t reported;   // offset of the field refused
};

// Little-endian 16 bits; a negative value keeps its low 16 bits, so -1 gives FF FF.
std::vector<uint8_t> word(int v) { return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)}; }
std::vector<uint8_t> words(int a, int b) {
    std::vector<uint8_t> out = word(a);
    for (uint8_t x : word(b)) out.push_back(x);
    return out;
}
// The float's bit pattern as two little-endian words, low word first.
std::vector<uint8_t> single(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return words(int(u & 0xFFFF), int(u >> 16));
}

std::vector<Damage> damages(size_t size) {
    // Pattern 2 has 2 % 5 + 1 = 3 notes, and it starts at 1321.
    const size_t b = block(2);       // pattern 3: 3 x 3 divisions, 3 notes
    const size_t l = b + 170;        // its line 1
    // The notes start 570 bytes into the block, past its fixed part, and each note takes 4 bytes:
    // line, start, length and loudness.
    const size_t n = b + 570;        // its first note: line 2, start 0, length 1
    // The document tail is a fixed size, so its fields are found by counting back from the end of
    // the file.
    const size_t t = size - test::kDocumentTailSize;
    // Pattern 3 has 3 x 3 = 9 divisions, so a note start of 9 lies just past the last division;
    // one-byte damages such as 0xFF stand for -1 in signed byte fields.
    return {
        {"current pattern 51", 2, word(50), 2}, {"start play at", 4, word(3), 4},
        {"line info mode", 6, word(5), 6}, {"ball mode", 8, word(-1), 8},
        {"set all channel", 14, word(16), 14}, {"swing percent", 26, word(101), 26},
        {"play range mode", 38, word(4), 38}, {"section start", 42, word(2000), 42},
        {"range end", 48, word(-1), 48}, {"loudness index", 56, word(10), 56},
        {"loudness value", 60, word(128), 60}, {"loudness pattern", 78, word(32), 78},
        {"loudness colour", 98, word(16), 98}, {"timebase", 118, word(12), 118},
        {"tempo below the timebase", 120, word(7), 120}, {"tempo above", 120, word(241), 120},
        {"clock source", 124, word(2), 124}, {"control type", 141, word(4), 141},
        {"control channel", 151, word(16), 151}, {"control number", 161, word(129), 161},
        {"pattern name without end", b, std::vector<uint8_t>(24, 'A'), b},
        {"beats 0", b + 24, word(0), b + 24}, {"beats 33", b + 24, word(33), b + 24},
        {"divisions 33", b + 26, word(33), b + 26}, {"9 x 8 divisions", b + 24, words(9, 8), b + 24},
        {"tempo scale 0", b + 32, single(0.0f), b + 32}, {"tempo scale -1", b + 32, single(-1.0f), b + 32},
        {"tempo scale NaN", b + 32, single(std::nanf("")), b + 32},
        {"tempo scale inf", b + 32, single(std::numeric_limits<float>::infinity()), b + 32},
        {"solo line 20", b + 100, word(20), b + 100}, {"solo line -2", b + 100, word(-2), b + 100},
        {"swing index 11", b + 102, word(11), b + 102}, {"program status", b + 110, {0x90}, b + 110},
        {"program 200", b + 111, {200}, b + 111}, {"note count -1", b + 168, word(-1), b + 168},
        {"note count 6401", b + 168, word(6401), b + 168},
        {"line name without end", l, std::vector<uint8_t>(12, 'B'), l},
        {"line channel 16", l + 12, {16}, l + 12}, {"line key 128", l + 13, {0x80}, l + 13},
        {"fill percent 101", l + 15, {101}, l + 15}, {"fill loudness 10", l + 16, {10}, l + 16},
        {"note line 20", n, {20}, n}, {"note start at the measure end", n + 1, {9}, n + 1},
        {"note start -1", n + 1, {0xFF}, n + 1}, {"note length 0", n + 2, {0}, n + 2},
        {"note length -1", n + 2, {0xFF}, n + 2}, {"note loudness 10", n + 3, {10}, n + 3},
        {"measure count 27", t + 2, word(27), t + 2}, {"measure count 2001", t + 2, word(2001), t + 2},
        {"number interval 0", t + 6, word(0), t + 6}, {"score entry 51", t + 8, word(51), t + 8},
        {"score entry -2", t + 10, word(-2), t + 10}, {"import meter choice", t + 4008, word(3), t + 4008},
        {"import beats", t + 4010, word(0), t + 4010}, {"import kit choice", t + 4014, word(-1), t + 4014},
        {"kit channel", t + 4048, word(16), t + 4048}, {"kit key", t + 4088, word(128), t + 4088},
        {"kit name without end", t + 4128, std::vector<uint8_t>(12, 'C'), t + 4128},
        {"metronome channel", t + 4371, {16}, t + 4371}, {"metronome key", t + 4372, {128}, t + 4372},
        {"metronome velocity", t + 4373, {200}, t + 4373},
        {"notepad line without end", t + 4374, std::vector<uint8_t>(84, 'D'), t + 4374},
        {"foreground colour", t + 6476, word(16), t + 6476},
        {"background colour", t + 6478, word(-2), t + 6478},
        {"score colour", t + 6482, word(16), t + 6482}, {"score fill pattern", t + 6490, word(32), t + 6490},
    };
}

TEST(DamagedFileTest, ValuesOutOfRangeAreRefusedAtTheirFieldWithTheDocumentUnchanged) {
    const std::vector<uint8_t> good = sample_bytes();
    auto ctx = other_document();
    const std::vector<uint8_t> before = fingerprint(*ctx);
    for (const Damage& d : damages(good.size())) {
        std::vector<uint8_t> bytes = good;
        // Every damage overwrites bytes in place, so the file keeps its length and only the values
        // change.
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<long>(d.offset));
        const ReadResult r = load_document_bytes(*ctx, bytes);
        EXPECT_FALSE(r.ok) << d.what;
        // The message is printed on failure to show which check refused the field.
        EXPECT_EQ(r.offset, d.reported) << d.what << ": " << r.message;
        EXPECT_EQ(fingerprint(*ctx), before) << d.what;
    }
    // The same context still accepts the undamaged file after every refusal.
    ASSERT_TRUE(load_document_bytes(*ctx, good).ok);
}

TEST(DamagedFileTest, MoreNotesThanTheStoreHoldsAreRefusedAndAFullStoreLoads) {
    // The pool is filled to 1280 notes in each of five patterns, then one note past that per
    // pattern; which branch is taken follows from kNotePoolSize.
    for (int per_pattern : {1280, 1281}) {
        auto source = test::make_context();
        DocumentFile doc = capture_document(*source);
        // Each of patterns 0 to 4 gets the same number of identical notes, so the running total
        // crosses the pool size in pattern 4.
        for (int p = 0; p < 5; ++p) doc.patterns[p].notes.assign(per_pattern, FileNote{0, 0, 1, 4});
        const std::vector<uint8_t> bytes = write_document(doc);
        auto ctx = other_document();
        const std::vector<uint8_t> before = fingerprint(*ctx);
        const ReadResult r = load_document_bytes(*ctx, bytes);
        if (per_pattern * 5 <= kNotePoolSize) {
            ASSERT_TRUE(r.ok) << r.message;
            // An accepted full load leaves no free notes, and pattern 4 holds all of its own.
            EXPECT_EQ(ctx->store.free_count, 0);
            EXPECT_EQ(ctx->patterns[4].note_count, per_pattern);
        } else {
            EXPECT_FALSE(r.ok);
            // The refusal falls on pattern 4's note count, after four blocks of 570 + 4 * 1281
            // bytes; that gives 169 + 4 * 5694 + 168 = 23113.
            EXPECT_EQ(r.offset, 169 + 4 * (570 + 4 * size_t(per_pattern)) + 168);
            // The refused load leaves the other document intact, including the store.
            EXPECT_EQ(fingerprint(*ctx), before);
        }
    }
}

TEST(DamagedFileTest, ADamagedFileOnDiskGivesResultOneAndChangesNothing) {
    test::ScratchDir dir;
    std::vector<uint8_t> bytes = sample_bytes();
    // Writes -5 over pattern 7's note count, at block(7) + 168 = 4231 + 168 = 4399.
    test::put_word(bytes, block(7) + 168, -5);
    test::write_bytes("bad.kdz", bytes);
    auto ctx = other_document();
    const std::vector<uint8_t> before = fingerprint(*ctx);
    test::set_name(ctx->settings.file_name, "bad.kdz");
    // The on-disk load reports the refusal as result 1.
    EXPECT_EQ(k_load_file(*ctx), 1);
    EXPECT_EQ(fingerprint(*ctx), before);
}

}  // namespace
}  // namespace kadenzo
