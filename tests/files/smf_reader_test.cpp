// The MIDI-file reader: track names, running status, skipped events, how
// notes find their ends, and damaged files refused with nothing kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "formats/smf_reader.h"
#include "files_test_util.h"
#include "smf_builder.h"

namespace kadenzo {
namespace {

using test::SmfBytes;
using test::SmfTrackBytes;

// Builds the string from the name's data pointer, so it stops at the first NUL and any bytes after
// the stored name are never compared.
std::string name_of(const SmfTrack& t) { return std::string(t.name.data()); }

// The check is non-fatal: on a failed read it logs the message and byte offset and still returns
// the file, so the calling test goes on to its own checks.
SmfFile read_ok(const std::vector<uint8_t>& bytes) {
    SmfFile file;
    const ReadResult r = read_smf(bytes, file);
    EXPECT_TRUE(r.ok) << r.message << " at " << r.offset;
    return file;
}

// Format 1 file: an unnamed track holding only a tempo gets "Conductor Track?", an empty one gets
// "NO_NAME", only the first name event counts, a long name is cut to 23 characters, and clearing
// the top bit turns 0xC1 and 0xE2 into 'A' and 'b'.
TEST(SmfReader, TrackNamesAndTheirPresets) {
    SmfBytes format1(1, 96);
    format1.track().tempo(0, 500000);
    format1.track();
    format1.track().name("Drums").name("Second name, not taken", 10);
    format1.track().name("A name far longer than twenty-three");
    format1.track().name(std::string("\xC1\xE2", 2));  // high bits are dropped
    const SmfFile f = read_ok(format1.bytes());
    ASSERT_EQ(f.tracks.size(), 5u);
    EXPECT_EQ(name_of(f.tracks[0]), "Conductor Track?");
    EXPECT_EQ(name_of(f.tracks[1]), "NO_NAME");
    EXPECT_EQ(name_of(f.tracks[2]), "Drums");
    EXPECT_EQ(name_of(f.tracks[3]), "A name far longer than ");
    EXPECT_EQ(name_of(f.tracks[4]), "Ab");

    // A lone empty track of a format 0 or a format 2 file gets the plain preset, not the
    // conductor's.
    SmfBytes format0(0, 96);
    format0.track();
    EXPECT_EQ(name_of(read_ok(format0.bytes()).tracks[0]), "NO_NAME");
    SmfBytes format2(2, 96);
    format2.track();
    EXPECT_EQ(name_of(read_ok(format2.bytes()).tracks[0]), "NO_NAME");
}

// Every kind of event between the notes, with and without running status:
// the notes, the meter and the tempo come through the same.
TEST(SmfReader, RunningStatusAndSkippedEvents) {
    // The same events are written once with every status byte and once with running status, and
    // both reads must give identical results.
    for (bool running : {false, true}) {
        SmfBytes b(0, 120);
        SmfTrackBytes& t = b.track();
        t.note(0, 9, 36, 100, 60);
        t.raw(10, {0xF0, 0x03, 0x43, 0x12, 0xF7});             // system exclusive
        t.raw(10, {0xFF, 0x01, 0x02, 'h', 'i'});               // text
        t.raw(20, {0xC9, 0x05});                               // program change: one data byte
        t.raw(20, {0xE9, 0x00, 0x40});                         // pitch bend: two
        t.raw(20, {0xB9, 0x07, 0x64}).raw(20, {0xB9, 0x0A, 0x40});
        t.raw(25, {0xF7, 0x01, 0x00});                         // an escape
        // Placed at tick 30 after the skipped events, the meter and tempo must still be read at
        // the right offset.
        t.time_signature(30, 3, 2, 24).tempo(30, 400000);
        t.note(30, 9, 38, 90, 30).note(40, 9, 42, 80, 10);
        const SmfFile f = read_ok(b.bytes(running));
        // Only the three note ons become notes; none of the other events adds one.
        ASSERT_EQ(f.tracks[0].notes.size(), 3u) << running;
        const SmfNote& n = f.tracks[0].notes[2];
        EXPECT_EQ(n.start, 40);
        EXPECT_EQ(n.end, 50);
        EXPECT_EQ(n.key, 42);
        EXPECT_EQ(n.velocity, 80);
        EXPECT_EQ(n.channel, 9);
        // The first note's off at tick 60 lies after every other event, so its end is found across
        // all of them.
        EXPECT_EQ(f.tracks[0].notes[0].end, 60);
        ASSERT_EQ(f.tracks[0].time_signatures.size(), 1u);
        EXPECT_EQ(f.tracks[0].time_signatures[0].numerator, 3);
        EXPECT_EQ(f.tracks[0].time_signatures[0].clocks_per_click, 24);
        ASSERT_EQ(f.tracks[0].tempos.size(), 1u);
        EXPECT_EQ(f.tracks[0].tempos[0].usec_per_quarter, 400000u);
    }
}

// A note ends at the first note off of its channel and key after it: a
// second note on of the key before that off ends there too; a note on of
// velocity 0 is a note off; a note never ended lasts nothing.
TEST(SmfReader, NotesEndAtTheNextMatchingNoteOff) {
    SmfBytes b(0, 96);
    SmfTrackBytes& t = b.track();
    // Key 36 is struck at 0 and again at 10; the velocity 0 at 15 is on channel 8 and ends
    // nothing, so the off at 20 ends both notes.
    t.raw(0, {0x99, 36, 100}).raw(10, {0x99, 36, 90}).raw(15, {0x98, 36, 0}).raw(20, {0x89, 36, 0});
    t.raw(30, {0x99, 38, 70}).raw(35, {0x99, 38, 0});
    // This note has no off at all, so its end equals its start.
    t.raw(40, {0x99, 40, 70});
    const SmfFile f = read_ok(b.bytes());
    const std::vector<SmfNote>& n = f.tracks[0].notes;
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].end, 20);  // the off on channel 8 is another channel's
    EXPECT_EQ(n[1].end, 20);
    EXPECT_EQ(n[2].end, 35);
    EXPECT_EQ(n[3].start, 40);
    EXPECT_EQ(n[3].end, 40);
}

// The header is written by hand: format 0, one track, division 96; the track holds an end-of-track
// meta at tick 20 between the two notes.
TEST(SmfReader, EventsAfterTheEndOfTrackAreNotRead) {
    SmfTrackBytes t;
    t.note(0, 9, 36, 100, 10).raw(20, {0xFF, 0x2F, 0x00}).note(30, 9, 38, 100, 10);
    std::vector<uint8_t> bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    const std::vector<uint8_t> c = t.chunk(false, false);
    bytes.insert(bytes.end(), c.begin(), c.end());
    EXPECT_EQ(read_ok(bytes).tracks[0].notes.size(), 1u);
}

// Overwrites bytes in place from `at` onward; the vector is passed by value, so each case damages
// its own copy of the good file, and `put` must fit inside it.
std::vector<uint8_t> with(std::vector<uint8_t> bytes, size_t at, std::vector<uint8_t> put) {
    std::copy(put.begin(), put.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
}

// A format 0 header with one track and a big-endian 16-bit division, then an MTrk chunk whose
// length is exactly the given data; no end-of-track meta is appended.
std::vector<uint8_t> one_track(std::vector<uint8_t> data, int division = 96) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    SmfTrackBytes::put_u32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

struct DamagedCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST(SmfReader, DamagedFilesAreRefusedAndNothingIsKept) {
    SmfBytes good(1, 96);
    good.track().note(0, 9, 36, 100, 10);
    const std::vector<uint8_t> g = good.bytes();
    // Dropping the last three bytes leaves the track's declared length running past the end of the
    // file.
    std::vector<uint8_t> cut = g;
    cut.resize(g.size() - 3);
    // Offsets follow the header layout: tag at 0, length at 4, format at 8, track count at 10,
    // division at 12, the first MTrk tag at 14 and its length at 18; 0xE7 sets the division's top
    // bit, which marks SMPTE timing.
    const std::vector<DamagedCase> cases = {
        {"empty", {}},
        {"not MThd", with(g, 0, {'M', 'T', 'h', 'x'})},
        {"header chunk of 5 bytes", with(g, 4, {0, 0, 0, 5})},
        {"header cut short", std::vector<uint8_t>(g.begin(), g.begin() + 11)},
        {"format 3", with(g, 8, {0, 3})},
        {"division 0", with(g, 12, {0, 0})},
        {"SMPTE division", with(g, 12, {0xE7, 0x28})},
        {"track without MTrk", with(g, 14, {'M', 'T', 'r', 'x'})},
        {"more tracks than the file holds", with(g, 10, {0, 2})},
        {"track cut short", cut},
        {"track length past the file", with(g, 18, {0, 0, 0x10, 0})},
        {"quantity of five bytes", one_track({0x81, 0x81, 0x81, 0x81, 0x01, 0x99, 36, 100})},
        {"data byte with no status", one_track({0x00, 0x24, 0x64})},
        {"status byte as data", one_track({0x00, 0x99, 0x90, 0x64})},
        {"event past the end of its track", one_track({0x00, 0x99, 0x24})},
        {"meta event past the end of its track", one_track({0x00, 0xFF, 0x03, 0x10, 'a'})},
        {"system exclusive past the end of its track", one_track({0x00, 0xF0, 0x7F, 0x01})},
    };
    // The format is preset to 7, which no successful read produces, so the checks prove that a
    // refused file leaves the target exactly as it was.
    for (const DamagedCase& c : cases) {
        SmfFile file;
        file.format = 7;
        const ReadResult r = read_smf(c.bytes, file);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_LE(r.offset, c.bytes.size()) << c.what;
        EXPECT_EQ(file.format, 7) << c.what;
        EXPECT_TRUE(file.tracks.empty()) << c.what;
    }
}

// The file on disk and the same bytes read from memory must give identical results; the last note
// must start at 4999 × 7 = 34993 ticks.
TEST(SmfReader, AFileOnDiskReadsAsItsBytes) {
    test::ScratchDir dir;
    SmfBytes b(1, 480);
    b.track().time_signature(0, 4, 2, 24);
    for (int i = 0; i < 5000; ++i) b.track().note(i * 7, 9, 36 + i % 40, 100, 5);  // over one read buffer
    const std::vector<uint8_t> bytes = b.bytes(true);
    std::ofstream(dir.file("song.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    SmfFile from_disk;
    ASSERT_TRUE(read_smf_file(dir.file("song.mid"), from_disk).ok);
    const SmfFile from_bytes = read_ok(bytes);
    ASSERT_EQ(from_disk.tracks.size(), from_bytes.tracks.size());
    EXPECT_EQ(from_disk.tracks.back().notes.back().start, from_bytes.tracks.back().notes.back().start);
    EXPECT_EQ(from_disk.tracks.back().notes.back().start, 4999 * 7);

    // A missing file and a file cut to 100 bytes are both refused.
    SmfFile none;
    EXPECT_FALSE(read_smf_file(dir.file("missing.mid"), none).ok);
    std::ofstream(dir.file("short.mid"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
    EXPECT_FALSE(read_smf_file(dir.file("short.mid"), none).ok);
    // A named pipe (page 4 lists any name) is refused at once, not waited on.
    ASSERT_EQ(::mkfifo(dir.file("pipe.mid").c_str(), 0644), 0);
    // This has to fail with that exact message instead of blocking while it waits for a writer.
    const ReadResult piped = read_smf_file(dir.file("pipe.mid"), none);
    EXPECT_FALSE(piped.ok);
    EXPECT_EQ(piped.message, "not a regular file");
}

// Memory stays bounded: notes beyond the limit are counted, not kept.
TEST(SmfReader, NotesBeyondTheLimitAreDropped) {
    // Each note is 8 bytes: delta 0, a note on for channel 9, delta 1, then a matching note off;
    // the track has no end-of-track meta and still reads successfully.
    std::vector<uint8_t> data;
    const size_t notes = kSmfNoteLimit + 10;
    data.reserve(notes * 8);
    for (size_t i = 0; i < notes; ++i) data.insert(data.end(), {0x00, 0x99, 36, 100, 0x01, 0x89, 36, 0});
    SmfFile f = read_ok(one_track(data));
    EXPECT_EQ(f.tracks[0].notes.size(), kSmfNoteLimit);
    // The 10 notes beyond the limit are counted here and never stored.
    EXPECT_EQ(f.dropped_events, 10u);
}

}  // namespace
}  // namespace kadenzo
