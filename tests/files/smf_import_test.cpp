// The MIDI-file import on files built in the tests: timebase, best-fit
// meters, quantising, the notes that are dropped, loudness, tempo changes,
// bad values, the score, the choices and filters, and format 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/division_ticks.h"
#include "formats/document_convert.h"
#include "formats/document_writer.h"
#include "formats/smf_import.h"
#include "formats/smf_writer.h"
#include "files_test_util.h"
#include "smf_builder.h"
#include "smf_test_util.h"

namespace kadenzo {
namespace {

using test::SmfBytes;
using test::SmfTrackBytes;

// (line, start, length, loudness) of a note.
using N = std::vector<int>;

// Each test starts from test::make_context with every channel let through the filter; tests turn
// channels off where they need to.
class SmfImportTest : public ::testing::Test {
protected:
    SmfImportTest() : ctx(test::make_context()) { ctx->import.channel_filter.fill(1); }

    // Parses the bytes, expects them to read, and imports with one 0-or-1 switch per track. With
    // no switches given, every track is taken.
    ImportOutcome import(const std::vector<uint8_t>& bytes, std::vector<int16_t> on = {}) {
        SmfFile file;
        const ReadResult r = read_smf(bytes, file);
        EXPECT_TRUE(r.ok) << r.message;
        if (on.empty()) on.assign(file.tracks.size(), 1);
        return import_smf(*ctx, file, on);
    }
    // Lists pattern p's notes in stored order as (line, start, length, loudness), for comparison
    // with N literals.
    std::vector<N> notes(int p) {
        std::vector<N> out;
        for (int i = 0; i < ctx->patterns[p].note_count; ++i) {
            const Note& n = note_at(*ctx, p, i);
            out.push_back({n.line, n.start, n.length, n.loudness});
        }
        return out;
    }
    // The whole document serialised, so a refused import can be checked to change nothing.
    std::vector<uint8_t> document() { return write_document(capture_document(*ctx)); }
    const Pattern& pattern(int p) const { return ctx->patterns[p]; }

    std::unique_ptr<Context> ctx;
};

TEST(SmfTimebase, DivisionsTheProgramHasAreKept) {
    struct Case {
        int division, index;
        double scale;
    };
    // Divisions the program offers keep their index at scale 1. 100 and 256, which it lacks, go to
    // index 4 (120 ticks a quarter), scaled by 120 over the division: 100 gives 1.2.
    for (const Case& c : {Case{96, 3, 1.0}, Case{100, 4, 1.2}, Case{480, 11, 1.0}, Case{24, 0, 1.0},
                          Case{256, 4, 120.0 / 256}}) {
        const SmfTimebase t = smf_timebase(c.division);
        EXPECT_EQ(t.timebase_index, c.index) << c.division;
        EXPECT_DOUBLE_EQ(t.tick_scale, c.scale) << c.division;
    }
}

TEST(SmfBestFit, MetersFromTimeSignatures) {
    struct Case {
        int nn, dd, cc;
        int beats, divisions;
        double scale;
    };
    // Each case gives the numerator, the power of two of the denominator and the clocks per click,
    // then the expected meter and tempo scale. The scale is 24 over the clocks, so 36 gives 24/36
    // and 12 gives 2.0. A numerator of 40 is held to 32 beats, and 0 becomes 1 beat.
    const Case cases[] = {
        {6, 3, 36, 6, 6, 24.0 / 36}, {4, 2, 24, 4, 16, 1.0}, {7, 2, 24, 7, 8, 1.0}, {3, 2, 24, 3, 16, 1.0},
        {3, 3, 12, 3, 12, 2.0},      {40, 2, 24, 32, 2, 1.0}, {0, 3, 24, 1, 24, 1.0}, {9, 8, 24, 9, 6, 1.0},
    };
    for (const Case& c : cases) {
        const SmfMeter m = best_fit_meter({0, uint8_t(c.nn), uint8_t(c.dd), uint8_t(c.cc)});
        EXPECT_TRUE(m.valid);
        EXPECT_EQ(m.beats, c.beats) << c.nn << "/" << c.dd;
        EXPECT_EQ(m.divisions, c.divisions) << c.nn << "/" << c.dd;
        EXPECT_DOUBLE_EQ(m.tempo_scale, c.scale) << c.nn << "/" << c.dd;
    }
    // With no clocks, 24 would be divided by zero, so the meter is marked invalid.
    EXPECT_FALSE(best_fit_meter({0, 4, 2, 0}).valid);  // a click of no clocks
}

TEST(SmfLoudness, NearestVelocityOfTheTable) {
    const Settings s;
    // Velocities are matched to the nearest entry of the default Settings loudness table, and the
    // entry's index is the loudness.
    EXPECT_EQ(nearest_loudness(s, 100), 2);
    EXPECT_EQ(nearest_loudness(s, 127), 0);
    EXPECT_EQ(nearest_loudness(s, 1), 9);
    EXPECT_EQ(nearest_loudness(s, 106), 1);  // 113 and 99 equally near: the first
}

// A 4/4 file at 96 ticks: 64 divisions of 6 ticks, measures of 384.
TEST_F(SmfImportTest, NotesAreQuantisedToTheGrid) {
    struct Case {
        int64_t start, length;
        int pattern, division, divisions;
    };
    // The length is the end tick rounded up to a division, less the start rounded down, at least 1
    // and cut at the measure's end. Start 30 with length 24 gives division 5 and 54/6 = 9, so 9 -
    // 5 = 4. Start 383 is division 63. 432 is 48 ticks into pattern 1, division 8, and its 5000
    // ticks stop at 64 - 8 = 56.
    const Case cases[] = {
        {0, 24, 0, 0, 4},      {0, 0, 0, 0, 1},          {30, 24, 0, 5, 4},        {383, 1, 0, 63, 1},
        {432, 5000, 1, 8, 56}, {384 * 3 + 47, 2, 3, 7, 2}, {384 * 49, 24, 49, 0, 4},
    };
    for (const Case& c : cases) {
        SmfBytes b(1, 96);
        b.track().time_signature(0, 4, 2, 24);
        b.track().note(c.start, 9, 36, 100, c.length);
        ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
        // Velocity 100 gives loudness 2, and the first line takes the drum's channel and key.
        EXPECT_EQ(notes(c.pattern), (std::vector<N>{{0, c.division, c.divisions, 2}})) << c.start;
        EXPECT_EQ(pattern(c.pattern).lines[0].channel, 9);
        EXPECT_EQ(pattern(c.pattern).lines[0].key, 36);
    }
}

TEST_F(SmfImportTest, DivisionOneHundredIsScaledToTheTimebase) {
    SmfBytes b(0, 100);
    b.track().note(100, 9, 36, 100, 50).note(450, 9, 38, 100, 25);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    EXPECT_EQ(ctx->settings.timebase_index, 4);
    // 120 PPQN, 4 x 16: divisions of 7 and 8 ticks; 100 -> 120 (a beat),
    // 150 -> 180; 450 -> 540 (60 into the second measure), 475 -> 570.
    EXPECT_EQ(notes(0), (std::vector<N>{{0, 16, 8, 2}}));
    EXPECT_EQ(notes(1), (std::vector<N>{{0, 8, 4, 2}}));
}

TEST_F(SmfImportTest, NotesThatAreDropped) {
    SmfBytes b(1, 96);
    SmfTrackBytes& t1 = b.track();
    t1.note(0, 9, 36, 100, 96);          // line 0, divisions 0..15
    t1.note(48, 9, 38, 80, 10);          // line 1, divisions 8..9
    t1.note(0, 3, 36, 80, 10);           // channel 3 is filtered out
    t1.note(384 * 50, 9, 36, 100, 10);   // past the 50th pattern
    SmfTrackBytes& t2 = b.track();
    t2.note(5, 9, 36, 80, 10);           // same drum, same division: dropped
    t2.note(48, 9, 36, 80, 10);          // under the longer note: dropped
    t2.note(144, 9, 38, 90, 24).note(192, 9, 38, 90, 24);
    // A note of an earlier division from a later track stops before the next note.
    b.track().note(96, 9, 38, 70, 384);
    ctx->import.channel_filter[3] = 0;
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    EXPECT_EQ(notes(0), (std::vector<N>{{0, 0, 16, 2}, {1, 8, 2, 3}, {1, 16, 8, 4}, {1, 24, 4, 3}, {1, 32, 4, 3}}));
    for (int p = 1; p < kPatternCount; ++p) EXPECT_EQ(pattern(p).note_count, 0) << p;
}

TEST_F(SmfImportTest, TwentyDrumsToAPatternAtMost) {
    SmfBytes b(0, 96);
    SmfTrackBytes& t = b.track();
    // There are 21 different keys in the first measure, so the 21st key, 60, finds no free line
    // and its note is dropped.
    for (int k = 0; k < 21; ++k) t.note(k, 9, 40 + k, 100, 1);
    t.note(384, 9, 60, 100, 1);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    EXPECT_EQ(pattern(0).note_count, 20);
    for (int i = 0; i < kLineCount; ++i) EXPECT_EQ(pattern(0).lines[i].key, 40 + i);
    EXPECT_EQ(notes(1), (std::vector<N>{{0, 0, 1, 2}}));
    EXPECT_EQ(pattern(1).lines[0].key, 60);
    // Lines no drum took: channel 0, key 0, numbered names.
    EXPECT_EQ(pattern(1).lines[1].key, 0);
    EXPECT_EQ(pattern(1).lines[1].channel, 0);
    EXPECT_STREQ(pattern(1).lines[1].name.data(), "Line 2");
}

// With the kit from the file, a drum of channel 10 gets its General MIDI
// name; other channels and keys outside the drum map keep numbered names.
TEST_F(SmfImportTest, AKitFromTheFileNamesTheDrumsOfChannelTen) {
    SmfBytes b(0, 96);
    b.track().note(0, 9, 36, 100, 1).note(0, 9, 38, 100, 1).note(0, 9, 42, 100, 1).note(0, 9, 99, 100, 1)
        .note(0, 0, 38, 100, 1).note(0, 9, 81, 100, 1);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    const char* expected[] = {"Kick", "Snare", "Closed Hat", "Line 4", "Line 5", "Open Tri", "Line 7"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(pattern(0).lines[i].name.data(), expected[i]) << i;
}

TEST_F(SmfImportTest, TimeSignaturesSetTheMetersFromTheirMeasureOn) {
    SmfBytes b(1, 96);
    // 4/4 holds from the start and 3/4 from tick 768, the start of measure 2. From there a measure
    // is 3 x 96 = 288 ticks, or 48 divisions of 6.
    b.track().time_signature(0, 4, 2, 24).time_signature(768, 3, 2, 24);
    b.track().note(768, 9, 36, 100, 1).note(768 + 288, 9, 36, 100, 1).note(768 + 288 + 72, 9, 36, 100, 1);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    for (int p : {0, 1}) EXPECT_EQ(pattern(p).measure_divisions(), 64) << p;
    for (int p : {2, 3, 49}) {
        EXPECT_EQ(pattern(p).beats_per_measure, 3) << p;
        EXPECT_EQ(pattern(p).divisions_per_beat, 16) << p;
    }
    EXPECT_EQ(notes(2), (std::vector<N>{{0, 0, 1, 2}}));
    // 768 + 288 starts pattern 3, and 72 ticks more is division 12.
    EXPECT_EQ(notes(3), (std::vector<N>{{0, 0, 1, 2}, {0, 12, 1, 2}}));
}

// Tempo changes at measures 2 (faster) and 3 (slower): every note stays in
// its own measure and division; each pattern plays at the file's tempo there.
TEST_F(SmfImportTest, TempoChangesMoveNoNote) {
    SmfBytes b(1, 96);
    // 500000 microseconds is 120 BPM, the song tempo. 400000 (150 BPM) from measure 2 and 600000
    // (100 BPM) from measure 3 become scales of 150/120 = 1.25 and 100/120.
    b.track().time_signature(0, 4, 2, 24).tempo(0, 500000).tempo(768, 400000).tempo(1152, 600000);
    SmfTrackBytes& t = b.track();
    for (int m = 0; m < 6; ++m) t.note(m * 384, 9, 36, 100, 6).note(m * 384 + 120, 9, 38, 100, 6);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    // The second note, 120 ticks in, is division 20 in every measure, whatever the tempo.
    for (int m = 0; m < 6; ++m) EXPECT_EQ(notes(m), (std::vector<N>{{0, 0, 1, 2}, {1, 20, 1, 2}})) << m;
    EXPECT_EQ(ctx->settings.tempo, 120);
    const float expected[] = {1.0f, 1.0f, 1.25f, 100.0f / 120, 100.0f / 120, 100.0f / 120};
    for (int m = 0; m < 6; ++m) EXPECT_FLOAT_EQ(pattern(m).tempo_scale, expected[m]) << m;
}

// A tempo set on the first beat instead of at time 0: the notes stay, the
// song plays at that tempo.
TEST_F(SmfImportTest, ATempoAfterTimeZero) {
    SmfBytes b(0, 96);
    SmfTrackBytes& t = b.track();
    // 750000 microseconds is 80 BPM, and every measure, the first included, gets the scale 80/120.
    t.tempo(96, 750000);
    for (int m = 0; m < 3; ++m) t.note(m * 384 + 96, 9, 36, 100, 6);
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    for (int m = 0; m < 3; ++m) {
        // Tick 96 is one beat, division 16 of the 4 x 16 measure.
        EXPECT_EQ(notes(m), (std::vector<N>{{0, 16, 1, 2}})) << m;
        EXPECT_FLOAT_EQ(pattern(m).tempo_scale, 80.0f / 120) << m;
    }
}

// Writers store a tempo as whole microseconds a quarter, rounded: it comes
// back as the nearest whole BPM, at the start as the song's tempo and later
// as a measure's tempo scale.
TEST_F(SmfImportTest, ATempoIsTakenToTheNearestBeatsPerMinute) {
    const struct {
        uint32_t usec_per_quarter;
        int bpm;
    } cases[] = {
        {545455, 110}, {631579, 95}, {461538, 130}, {500000, 120}, {352941, 170}, {666667, 90}, {600000, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usec_per_quarter);
        SmfBytes b(0, 96);
        SmfTrackBytes& t = b.track();
        // The file's tempo holds at measures 0 and 2, and 120 BPM at measure 1. For example,
        // 60000000/545455 is 109.9998, taken as 110, so measure 1 plays at 120/110.
        t.tempo(0, c.usec_per_quarter).tempo(384, 500000).tempo(768, c.usec_per_quarter);
        for (int m = 0; m < 3; ++m) t.note(m * 384, 9, 36, 100, 6);
        ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
        EXPECT_EQ(ctx->settings.tempo, c.bpm);
        EXPECT_FLOAT_EQ(pattern(1).tempo_scale, static_cast<float>(120.0 / c.bpm));
        // Measure 2 is back at the song tempo, so its scale is exactly 1.
        EXPECT_FLOAT_EQ(pattern(2).tempo_scale, 1.0f);
    }
}

// Values that would divide by zero or give no beat: the event is passed
// over, or the file refused with the document as it was.
TEST_F(SmfImportTest, BadValuesAreSkippedOrRefused) {
    SmfBytes click0(0, 96);
    // The 3/4 with zero clocks is passed over, so measure 0 keeps 64 divisions and the note at 384
    // lands in pattern 1.
    click0.track().time_signature(0, 3, 2, 0).note(384, 9, 36, 100, 10);
    ASSERT_EQ(import(click0.bytes()), ImportOutcome::imported);
    EXPECT_EQ(pattern(0).measure_divisions(), 64);
    EXPECT_EQ(notes(1).size(), 1u);

    SmfBytes tempo0(0, 96);
    // Both zero tempos are passed over: 120 stays the song tempo and measure 1's scale stays 1.
    tempo0.track().tempo(0, 0).tempo(384, 0).note(400, 9, 36, 100, 10);
    ASSERT_EQ(import(tempo0.bytes()), ImportOutcome::imported);
    EXPECT_EQ(ctx->settings.tempo, 120);
    EXPECT_FLOAT_EQ(pattern(1).tempo_scale, 1.0f);

    const std::vector<uint8_t> before = document();
    // Bytes 12 and 13 of the header hold the division. A division of 0 is refused, and 0xE2 0x50,
    // with the high bit set, is an SMPTE timing that the reader refuses too.
    for (std::vector<uint8_t> division : {std::vector<uint8_t>{0, 0}, std::vector<uint8_t>{0xE2, 0x50}}) {
        std::vector<uint8_t> bytes = click0.bytes();
        bytes[12] = division[0];
        bytes[13] = division[1];
        SmfFile file;
        EXPECT_FALSE(read_smf(bytes, file).ok);
    }
    // The refused reads leave the document as the earlier imports made it.
    EXPECT_EQ(document(), before);
}

TEST_F(SmfImportTest, TheScorePlaysThePatternsInOrder) {
    struct Case {
        int measures;
        int measure_count;
    };
    // Every measure from the file gets its pattern in the score, measure 5 too, though it has no
    // note. 12 measures still give a count of 32, while 40 give 40.
    for (const Case& c : {Case{12, 32}, Case{40, 40}}) {
        SmfBytes b(0, 96);
        SmfTrackBytes& t = b.track();
        for (int m = 0; m < c.measures; ++m)
            if (m != 5) t.note(m * 384, 9, 36, 100, 10);
        ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
        for (int m = 0; m < c.measures; ++m) EXPECT_EQ(ctx->score.pat[m], m) << m;
        EXPECT_EQ(ctx->score.pat[c.measures], -1);
        EXPECT_EQ(ctx->score.measure_count, c.measure_count);
        EXPECT_EQ(ctx->play_settings.section_end, c.measure_count - 1);
        EXPECT_EQ(ctx->settings.current_pattern, 0);
        EXPECT_EQ(ctx->settings.work_changed, 1);
    }
}

TEST_F(SmfImportTest, NoChannelOrNoTrackChangesNothing) {
    SmfBytes b(1, 96);
    b.track().note(0, 9, 36, 100, 10);
    b.track().note(0, 9, 38, 100, 10);
    // A note in pattern 4, placed as the first measure, makes the document differ from a fresh
    // one, so any change by the import would show.
    insert_note(*ctx, 4, 2, 3, 1, 1, false);
    ctx->score.pat[0] = 4;
    ctx->import.channel_filter.fill(0);
    std::vector<uint8_t> before = document();
    EXPECT_EQ(import(b.bytes()), ImportOutcome::no_channels);
    EXPECT_EQ(import_message(ImportOutcome::no_channels), 6);
    EXPECT_EQ(document(), before);
    ctx->import.channel_filter[9] = 1;
    before = document();
    // Channel 10 now passes, but both track switches are off.
    EXPECT_EQ(import(b.bytes(), {0, 0}), ImportOutcome::no_tracks);
    EXPECT_EQ(import_message(ImportOutcome::no_tracks), 7);
    EXPECT_EQ(document(), before);
}

TEST_F(SmfImportTest, AFullNoteStoreKeepsWhatWasImported) {
    SmfBytes b(0, 96);
    SmfTrackBytes& t = b.track();
    // 21 measures of 20 keys, with 16 notes of a beat's quarter each, run the note store full.
    for (int m = 0; m < 21; ++m)
        for (int k = 0; k < 20; ++k)
            for (int d = 0; d < 16; ++d) t.note(m * 384 + d * 24, 9, 40 + k, 100, 24);
    EXPECT_EQ(import(b.bytes()), ImportOutcome::store_full);
    EXPECT_EQ(import_message(ImportOutcome::store_full), 1);
    int total = 0;
    for (int p = 0; p < kPatternCount; ++p) total += pattern(p).note_count;
    // The store ends exactly full. The notes imported before it filled stay, and so do their
    // measures in the score.
    EXPECT_EQ(total, kNotePoolSize);
    EXPECT_EQ(ctx->score.pat[19], 19);
    EXPECT_EQ(pattern(20).lines[19].key, 0);  // the line the import did not reach
}

TEST_F(SmfImportTest, MeterAndKitChoices) {
    SmfBytes b(1, 96);
    b.track().time_signature(0, 3, 2, 24);
    b.track().note(0, 9, 36, 100, 10).note(96, 9, 99, 100, 10);
    b.track().note(48, 9, 36, 100, 10);
    ctx->import.import_meter_choice = 1;
    ctx->import.import_beats = 2;
    ctx->import.import_divisions = 3;
    ctx->import.import_kit_choice = 1;
    ctx->kit.lines[4].channel = 9;
    ctx->kit.lines[4].key = 36;
    // Three tracks: the meter track, the notes track and a third one switched off.
    ASSERT_EQ(import(b.bytes(), {1, 1, 0}), ImportOutcome::imported);
    EXPECT_EQ(pattern(0).beats_per_measure, 2);
    EXPECT_EQ(pattern(0).divisions_per_beat, 3);
    EXPECT_STREQ(pattern(0).lines[4].name.data(), "Line 5");
    EXPECT_EQ(pattern(0).lines[4].key, 36);
    // Key 99 has no line of the kit; track 2 is not selected.
    EXPECT_EQ(notes(0), (std::vector<N>{{4, 0, 1, 2}}));

    ctx->import.import_meter_choice = 0;
    ctx->import.import_kit_choice = 0;
    ctx->patterns[0].beats_per_measure = 5;
    ctx->patterns[0].lines[7].channel = 9;
    ctx->patterns[0].lines[7].key = 99;
    ASSERT_EQ(import(b.bytes()), ImportOutcome::imported);
    EXPECT_EQ(pattern(0).beats_per_measure, 5);
    EXPECT_EQ(notes(0), (std::vector<N>{{4, 0, 1, 2}, {4, 1, 1, 2}, {7, 3, 1, 2}}));
}

TEST_F(SmfImportTest, FormatTwoTracksBecomePatterns) {
    // In format 2 each selected track becomes its own pattern, in order. Track 1 is switched off,
    // so track 2 fills pattern 1.
    SmfBytes b(2, 96);
    b.track().time_signature(0, 3, 2, 24).tempo(0, 600000).note(0, 9, 36, 100, 1).note(288, 9, 36, 100, 1);
    b.track().note(0, 9, 40, 100, 1);
    // Without a time signature the third track is 4/4. Tick 24 is division 4 and 383 is division
    // 63, while 384 would start a second measure that the track's one pattern has no room for.
    b.track().tempo(0, 400000).note(24, 9, 38, 100, 1).note(383, 9, 38, 100, 1).note(384, 9, 38, 100, 1);
    ASSERT_EQ(import(b.bytes(), {1, 0, 1}), ImportOutcome::imported);
    EXPECT_EQ(pattern(0).measure_divisions(), 48);
    EXPECT_EQ(notes(0), (std::vector<N>{{0, 0, 1, 2}}));  // 288 is past the 3/4 measure
    EXPECT_EQ(pattern(1).measure_divisions(), 64);
    EXPECT_EQ(notes(1), (std::vector<N>{{0, 4, 1, 2}, {0, 63, 1, 2}}));
    // The first track's 600000 (100 BPM) sets the song tempo, and 400000 (150 BPM) makes pattern 1
    // play at 150/100 = 1.5.
    EXPECT_EQ(ctx->settings.tempo, 100);
    EXPECT_FLOAT_EQ(pattern(0).tempo_scale, 1.0f);
    EXPECT_FLOAT_EQ(pattern(1).tempo_scale, 1.5f);
    EXPECT_EQ(pattern(2).note_count, 0);
    EXPECT_EQ(ctx->score.pat[1], 1);
    EXPECT_EQ(ctx->score.pat[2], -1);
}

// The MIDI files of the openttd-openmsx package: every one is read and
// imported; the drums of "the_fast_route.mid" (division 96, no time
// signature, track 7 on channel 10) give the first pattern midicsv shows.
const std::filesystem::path kOpenMsx = "/usr/share/games/openttd/baseset/openmsx";

TEST_F(SmfImportTest, RealWorldFilesImport) {
    // The test is skipped where the package is missing. Otherwise more than 20 files must be
    // found, and each must read, import and give notes.
    if (!std::filesystem::exists(kOpenMsx)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kOpenMsx)) {
        if (entry.path().extension() != ".mid") continue;
        ++files;
        SmfFile file;
        const ReadResult r = read_smf_file(entry.path().string(), file);
        ASSERT_TRUE(r.ok) << entry.path() << ": " << r.message << " at " << r.offset;
        const std::vector<int16_t> all(file.tracks.size(), 1);
        EXPECT_EQ(import_smf(*ctx, file, all), ImportOutcome::imported) << entry.path();
        int notes = 0;
        for (int p = 0; p < kPatternCount; ++p) notes += pattern(p).note_count;
        EXPECT_GT(notes, 0) << entry.path();
    }
    EXPECT_GT(files, 20);
}

TEST_F(SmfImportTest, RealWorldFileGivesTheExpectedFirstPattern) {
    const std::filesystem::path path = kOpenMsx / "the_fast_route.mid";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "openttd-openmsx is not installed";
    SmfFile file;
    ASSERT_TRUE(read_smf_file(path.string(), file).ok);
    ASSERT_EQ(file.tracks.size(), 7u);
    EXPECT_STREQ(file.tracks[6].name.data(), "MIDI Drums");
    ctx->import.channel_filter.fill(0);
    ctx->import.channel_filter[9] = 1;
    // Only channel 10 and the seventh track are taken. Division 96 is timebase index 3.
    ASSERT_EQ(import_smf(*ctx, file, std::vector<int16_t>{0, 0, 0, 0, 0, 0, 1}), ImportOutcome::imported);
    EXPECT_EQ(ctx->settings.timebase_index, 3);
    EXPECT_EQ(ctx->settings.tempo, 128);
    EXPECT_EQ(notes(0), (std::vector<N>{{0, 0, 4, 4},  {0, 12, 4, 1}, {1, 12, 4, 3}, {0, 20, 4, 3}, {2, 20, 4, 3},
                                        {0, 24, 4, 2}, {1, 24, 4, 3}, {0, 36, 4, 2}, {2, 36, 4, 3}, {0, 44, 4, 4},
                                        {2, 44, 4, 3}, {0, 48, 4, 3}, {1, 48, 4, 3}, {0, 60, 4, 2}, {2, 60, 4, 3}}));
    const int keys[] = {51, 81, 80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pattern(0).lines[i].channel, 9);
        EXPECT_EQ(pattern(0).lines[i].key, keys[i]);
    }
}

}  // namespace
}  // namespace kadenzo

namespace kadenzo {
namespace {

// A document of three patterns with their own meters and kits (the rest
// empty), with notes whose velocities are exactly the loudness table's.
void round_trip_document(Context& ctx, bool with_notes) {
    // Meters of patterns 0 to 2; every later pattern gets 4 x 4.
    const int meters[3][2] = {{4, 4}, {3, 4}, {5, 2}};
    for (int p = 0; p < kPatternCount; ++p) {
        test::plain_pattern(ctx, p);
        Pattern& pattern = ctx.patterns[p];
        pattern.beats_per_measure = static_cast<int16_t>(p < 3 ? meters[p][0] : 4);
        pattern.divisions_per_beat = static_cast<int16_t>(p < 3 ? meters[p][1] : 4);
        // The ticks of a division follow the meter, so they are recomputed after each change.
        recompute_division_ticks(ctx.settings, pattern);
    }
    ctx.patterns[1].lines[0].key = 49;  // another kit: the crash on line 0
    ctx.patterns[2].lines[3].channel = 3;
    if (!with_notes) return;
    // Pattern 1's note of length 12 fills its 3 x 4 measure from division 0.
    const int notes[][5] = {
        // pattern, line, start, length, loudness
        {0, 0, 0, 2, 0}, {0, 2, 2, 1, 3}, {0, 1, 4, 4, 9}, {0, 0, 8, 1, 5}, {0, 2, 15, 1, 1},
        {1, 0, 0, 12, 2}, {1, 5, 3, 1, 4}, {1, 5, 6, 2, 6},
        {2, 3, 0, 1, 0}, {2, 4, 1, 3, 7}, {2, 3, 9, 1, 8},
    };
    for (const auto& n : notes) ASSERT_TRUE(insert_note(ctx, n[0], n[1], n[2], n[3], n[4], false));
}

// Exported in a pattern layout and imported again onto the same meters and
// kits, a document gives back every note of every pattern.
TEST_F(SmfImportTest, ExportThenImportGivesBackTheNotesMetersAndKits) {
    for (const char* layout : {"patterns-format-0", "patterns-format-1-by-pattern", "patterns-format-1-by-channel"}) {
        auto original = test::make_context();
        round_trip_document(*original, true);
        Lcg random;
        // The layout is looked up by name; a negative number would mean the name is unknown.
        const int n = smf_layout_by_name(layout);
        ASSERT_GE(n, 0) << layout;
        const std::vector<uint8_t> bytes = render_smf(capture_smf_source(*original, n, "round"), n, random);

        // The importing side is a new context with the same meters and kits but no notes. Its
        // choices are set to 0, so the import lands on those meters and lines rather than the
        // file's meter or the kit.
        ctx = test::make_context();
        round_trip_document(*ctx, false);
        ctx->import.channel_filter.fill(1);
        ctx->import.import_meter_choice = 0;  // the patterns' meters
        ctx->import.import_kit_choice = 0;    // the patterns' lines
        ASSERT_EQ(import(bytes), ImportOutcome::imported) << layout;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(pattern(p).beats_per_measure, original->patterns[p].beats_per_measure) << layout << " " << p;
            EXPECT_EQ(pattern(p).divisions_per_beat, original->patterns[p].divisions_per_beat) << layout << " " << p;
            for (int line = 0; line < kLineCount; ++line) {
                EXPECT_EQ(pattern(p).lines[line].key, original->patterns[p].lines[line].key) << layout;
                EXPECT_EQ(pattern(p).lines[line].channel, original->patterns[p].lines[line].channel) << layout;
            }
            std::vector<N> expected;
            for (int i = 0; i < original->patterns[p].note_count; ++i) {
                const Note& note = note_at(*original, p, i);
                expected.push_back({note.line, note.start, note.length, note.loudness});
            }
            EXPECT_EQ(notes(p), expected) << layout << ", pattern " << p + 1;
        }
        // Patterns past the third had no notes and must stay empty.
        for (int p = 3; p < kPatternCount; ++p) EXPECT_EQ(pattern(p).note_count, 0) << layout << " " << p;
    }
}

}  // namespace
}  // namespace kadenzo
