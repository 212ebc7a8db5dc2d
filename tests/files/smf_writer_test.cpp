// The MIDI file writer on small documents, each file read back by midicsv:
// the note scan's edge cases, the layouts' tracks, the conductor's meters,
// tempo and time-signature bytes, and variable-length delta times.
#include "formats/smf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "smf_test_util.h"

namespace kadenzo {
namespace {

// The ASSERT sits inside a void helper, so a failed insert only returns from the helper and the
// test keeps running.
void add(Context& ctx, int p, int line, int start, int length, int loudness = 0) {
    ASSERT_TRUE(insert_note(ctx, p, line, start, length, loudness, false));
}

class SmfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 120 PPQN, 4/4 in quarters: 30 ticks a division, 480 a measure.
        for (int p = 0; p < kPatternCount; ++p) test::plain_pattern(*ctx, p);
        // With every pattern empty, the score's first measure plays pattern 0.
        ctx->score.pat[0] = 0;
    }
    // save_midi writes the relative name "out.mid", which is read back through dir.file, so both
    // must refer to the same file.
    std::vector<std::string> save(int layout) {
        EXPECT_EQ(save_midi(*ctx, layout, "out.mid"), 0);
        return test::midicsv_lines(dir.file("out.mid"));
    }
    std::vector<uint8_t> bytes() { return test::read_bytes(dir.file("out.mid")); }

    test::ScratchDir dir;
    std::unique_ptr<Context> ctx = test::make_context();
};

// True when `part` occurs as a contiguous run anywhere in `bytes`.
bool contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The expected lines show midicsv reporting each note off as a Note_on_c with velocity 0, so
// filtering on this one type catches both the starts and the ends of notes.
const std::vector<std::string> kNotes{"Note_on_c"};

// Timing follows SetUp: division d begins at tick 30·d, so a note at division 3 of length 2 runs
// from tick 90 to tick 150.
TEST_F(SmfWriterTest, TheNoteScanInTheScoreAsFormatZero) {
    struct Case {
        const char* what;
        std::function<void(Context&)> setup;
        std::vector<std::string> types;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a note of length 2 at division 3 ends at 5, before the note at 5",
         [](Context& c) { add(c, 0, 0, 3, 2), add(c, 0, 0, 5, 1); },
         kNotes,
         {"1,90,Note_on_c,9,36,127", "1,150,Note_on_c,9,36,0", "1,150,Note_on_c,9,36,127",
          "1,180,Note_on_c,9,36,0"}},
        {"two lines on one key: the note ending at 5 is off before the one starting there",
         [](Context& c) {
             c.patterns[0].lines[3].key = 36;
             add(c, 0, 0, 5, 1), add(c, 0, 3, 3, 2);
         },
         kNotes,
         {"1,90,Note_on_c,9,36,127", "1,150,Note_on_c,9,36,0", "1,150,Note_on_c,9,36,127",
          "1,180,Note_on_c,9,36,0"}},
        {"a note reaching the end of the measure is switched off there",
         [](Context& c) { add(c, 0, 0, 14, 4); },
         kNotes,
         {"1,420,Note_on_c,9,36,127", "1,480,Note_on_c,9,36,0"}},
        {"a muted line is silent and does not hold up the scan",
         [](Context& c) {
             c.patterns[0].lines[1].muted = 1;
             add(c, 0, 1, 0, 1), add(c, 0, 2, 0, 1), add(c, 0, 1, 4, 1), add(c, 0, 2, 4, 1);
         },
         kNotes,
         {"1,0,Note_on_c,9,38,127", "1,30,Note_on_c,9,38,0", "1,120,Note_on_c,9,38,127",
          "1,150,Note_on_c,9,38,0"}},
        {"with a solo line only that line sounds",
         [](Context& c) {
             c.patterns[0].solo_line = 2;
             c.patterns[0].lines[2].muted = 1;  // solo wins over mute
             add(c, 0, 1, 0, 1), add(c, 0, 2, 0, 1);
         },
         kNotes,
         {"1,0,Note_on_c,9,38,127", "1,30,Note_on_c,9,38,0"}},
        {"key 120 + 12 and velocity 127 + 10 are written as 127",
         [](Context& c) {
             // Key 120 + 12 = 132 is clamped to 127, and a loudness of 0 plus the offset of 10
             // clamps the velocity to 127 as well.
             c.patterns[0].lines[0].key = 120;
             c.patterns[0].key_transpose = 12;
             c.patterns[0].loudness_offset = 10;
             add(c, 0, 0, 0, 1, 0);
         },
         kNotes,
         {"1,0,Note_on_c,9,127,127", "1,30,Note_on_c,9,127,0"}},
        {"key 5 - 12 and velocity 1 - 10 are written as 0",
         [](Context& c) {
             // 5 − 12 = −7 is clamped to 0, and the velocity also falls to 0, so the note's start
             // looks the same as its end in midicsv's output.
             c.patterns[0].lines[0].key = 5;
             c.patterns[0].key_transpose = -12;
             c.patterns[0].loudness_offset = -10;
             add(c, 0, 0, 0, 1, 9);
         },
         kNotes,
         {"1,0,Note_on_c,9,0,0", "1,30,Note_on_c,9,0,0"}},
        {"the program set starts every measure, entries of 255 left out",
         [](Context& c) {
             // Each entry holds a status byte and a program: 0xC9 is a program change on channel 9
             // and 0xC2 one on channel 2, and the entry holding 255 writes nothing.
             c.patterns[0].program_set[0] = {1, 0xC9, 5};
             c.patterns[0].program_set[1] = {1, 0xC2, 255};
             c.patterns[0].program_set[2] = {1, 0xC2, 7};
             // The second measure repeats pattern 0, so the program set appears again at tick 480.
             c.score.pat[1] = 0;
         },
         {"Program_c"},
         {"1,0,Program_c,9,5", "1,0,Program_c,2,7", "1,480,Program_c,9,5", "1,480,Program_c,2,7"}},
        {"an empty measure 3 ends the score, whatever follows it",
         [](Context& c) {
             // The −1 at measure 3 ends the score after three measures, at 3 × 480 = 1440 ticks,
             // even though measures 4 and 5 name a pattern.
             for (int m : {1, 2, 4, 5}) c.score.pat[m] = 0;
             c.score.pat[3] = -1;
         },
         {"End_track"},
         {"1,1440,End_track"}},
        {"with auto fill off a fill percentage plays nothing",
         [](Context& c) {
             // The fill percentage is ignored while auto fill is off, so only the one inserted
             // note is written.
             c.settings.auto_fill_enabled = 0;
             c.patterns[0].lines[0].fill_percent = 100;
             add(c, 0, 0, 0, 1);
         },
         kNotes,
         {"1,0,Note_on_c,9,36,127", "1,30,Note_on_c,9,36,0"}},
    };
    // Every case gets a fresh context and reruns SetUp so that no case inherits another's
    // settings; layout 6 writes a single track, numbered 1 by midicsv.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx = test::make_context();
        SetUp();
        c.setup(*ctx);
        EXPECT_EQ(test::events_of(save(6), 1, c.types), c.expected);
    }
}

// The note covers divisions 0 and 1, so fill notes go on divisions 2 to 15, each one division
// long; at tick 60 the inserted note's off comes before the first fill note.
TEST_F(SmfWriterTest, AutoFillAtOneHundredPercentFillsEveryFreeDivision) {
    ctx->patterns[0].lines[0].fill_percent = 100;
    ctx->patterns[0].lines[0].fill_loudness = 4;  // velocity 71
    add(*ctx, 0, 0, 0, 2);
    std::vector<std::string> expected{"1,0,Note_on_c,9,36,127", "1,60,Note_on_c,9,36,0"};
    for (int d = 2; d < 16; ++d) {
        expected.push_back("1," + std::to_string(30 * d) + ",Note_on_c,9,36,71");
        expected.push_back("1," + std::to_string(30 * d + 30) + ",Note_on_c,9,36,0");
    }
    EXPECT_EQ(test::events_of(save(6), 1, kNotes), expected);
}

// Pattern 1 in 3/4 lasts 360 ticks, so 4/4 returns at 480 + 360 = 840 and the 50 measures end at
// 49 × 480 + 360 = 23880.
TEST_F(SmfWriterTest, SavingPatternsGivesFiftyMeasuresWithTheirMeters) {
    ctx->patterns[1].beats_per_measure = 3;
    recompute_all_division_ticks(*ctx);
    ctx->score.pat[0] = -1;  // the score plays no part
    const auto lines = save(1);
    EXPECT_EQ(test::events_of(lines, 1, {"Time_signature"}),
              (std::vector<std::string>{"1,0,Time_signature,4,2,24,8", "1,480,Time_signature,3,2,24,8",
                                        "1,840,Time_signature,4,2,24,8"}));
    EXPECT_EQ(test::events_of(lines, 2, {"End_track"}), std::vector<std::string>{"2,23880,End_track"});
    EXPECT_EQ(test::events_of(lines, 2, kNotes), std::vector<std::string>{});
}

// A quarter note lasts 60,000,000 / BPM microseconds, written as three big-endian bytes: 60 gives
// 1000000 (0F 42 40) and 240 gives 250000 (03 D0 90).
TEST_F(SmfWriterTest, TempoIsWrittenInMicrosecondsPerQuarterNote) {
    const struct {
        int tempo;
        std::vector<uint8_t> bytes;
        const char* event;
    } cases[] = {
        {60, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, "1,0,Tempo,1000000"},
        {240, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, "1,0,Tempo,250000"},
    };
    for (const auto& c : cases) {
        ctx->settings.tempo = static_cast<int16_t>(c.tempo);
        EXPECT_EQ(test::events_of(save(7), 1, {"Tempo"}), std::vector<std::string>{c.event});
        EXPECT_TRUE(contains(bytes(), c.bytes)) << c.tempo;
    }
}

// FF 58 04 nn 02 18 08 and nothing more: a spare byte would shift every
// later event of the track.
TEST_F(SmfWriterTest, EveryTimeSignatureIsSevenBytes) {
    // The meters are set to 5 and 7 and pattern 1 gets a note, so every layout writes meters other
    // than the default 4.
    ctx->patterns[0].beats_per_measure = 5;
    ctx->patterns[1].beats_per_measure = 7;
    recompute_all_division_ticks(*ctx);
    ctx->score.pat[1] = 1;
    add(*ctx, 1, 0, 0, 1);
    for (int layout = 0; layout < kSmfLayoutCount; ++layout) {
        SCOPED_TRACE(layout);
        const auto lines = save(layout);
        const std::vector<uint8_t> b = bytes();
        int signatures = 0;
        // Every FF 58 in the raw bytes is checked, and their count must equal midicsv's
        // Time_signature count, so each signature is also parsed as one.
        for (size_t i = 0; i + 7 <= b.size(); ++i) {
            if (b[i] != 0xFF || b[i + 1] != 0x58) continue;
            ++signatures;
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + i + 2, b.begin() + i + 7),
                      (std::vector<uint8_t>{0x04, b[i + 3], 0x02, 0x18, 0x08}));
            EXPECT_TRUE(b[i + 3] == 5 || b[i + 3] == 7 || b[i + 3] == 4);
        }
        int read_back = 0;
        for (const std::string& l : lines) read_back += l.find(",Time_signature,") != std::string::npos;
        EXPECT_EQ(signatures, read_back);
        EXPECT_GT(signatures, 0);
    }
}

// The score plays patterns 0, 3 and 0, and both patterns hold a note; for each layout the track
// count in the header must match the number of tracks midicsv actually found.
TEST_F(SmfWriterTest, EachLayoutHasItsTracks) {
    ctx->score.pat[1] = 3;
    ctx->score.pat[2] = 0;
    add(*ctx, 0, 0, 0, 1);
    add(*ctx, 3, 5, 0, 1);
    const struct {
        int layout;
        int tracks;
    } cases[] = {{0, 1}, {6, 1}, {1, 2}, {7, 2}, {2, 51}, {8, 3}, {3, 3}, {9, 3}, {4, 17}, {10, 17}, {5, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(smf_layout(c.layout).name);
        const auto lines = save(c.layout);
        EXPECT_EQ(test::header_tracks(lines), c.tracks);
        EXPECT_EQ(test::tracks_found(lines), c.tracks);
    }
}

// Pattern 1 plays measures 0 and 2, and pattern 0 plays measure 1; each pattern's track lies on
// the score's timeline, so Verse's note at division 15 sounds at 450 and again at 960 + 450 =
// 1410.
TEST_F(SmfWriterTest, ByPatternGivesEachPatternItsMeasuresOfTheScore) {
    ctx->score.pat[0] = 1;
    ctx->score.pat[1] = 0;
    ctx->score.pat[2] = 1;
    test::set_name(ctx->patterns[1].name, "Verse");
    test::set_name(ctx->patterns[0].name, "");
    add(*ctx, 0, 0, 0, 1);
    add(*ctx, 1, 1, 15, 1);
    const auto lines = save(8);
    EXPECT_EQ(test::events_of(lines, 2, kNotes),
              (std::vector<std::string>{"2,480,Note_on_c,9,36,127", "2,510,Note_on_c,9,36,0"}));
    EXPECT_EQ(test::events_of(lines, 3, {"Title_t", "Note_on_c", "End_track"}),
              (std::vector<std::string>{"3,0,Title_t,\"Verse\"", "3,450,Note_on_c,9,37,127",
                                        "3,480,Note_on_c,9,37,0", "3,1410,Note_on_c,9,37,127",
                                        "3,1440,Note_on_c,9,37,0", "3,1440,End_track"}));
    EXPECT_EQ(test::events_of(lines, 2, {"Title_t"}), std::vector<std::string>{});  // no name, no name events
}

TEST_F(SmfWriterTest, ByInstrumentCountsFillLinesOnlyWithAutoFill) {
    test::set_name(ctx->patterns[2].lines[0].name, "Kick");
    add(*ctx, 0, 0, 0, 1);                   // channel 10, key 36: named after pattern 2's line
    ctx->patterns[1].lines[1].fill_percent = 50;  // channel 10, key 37: a fill line only
    for (const int fill : {0, 1}) {
        SCOPED_TRACE(fill);
        ctx->settings.auto_fill_enabled = static_cast<int16_t>(fill);
        const auto lines = save(3);
        EXPECT_EQ(test::header_tracks(lines), fill ? 3 : 2);
        std::vector<std::string> names{"2,0,Title_t,\"Kick\""};
        if (fill) names.push_back("3,0,Title_t,\"Ch 10 : Key 37\"");
        std::vector<std::string> found = test::events_of(lines, 2, {"Title_t"});
        for (const std::string& l : test::events_of(lines, 3, {"Title_t"})) found.push_back(l);
        EXPECT_EQ(found, names);
    }
}

// Every one of the 50 pattern tracks begins with its own tempo and meter at tick 0; pattern 7's
// track, number 8, plays its note at division 2 (ticks 60 to 90) and ends after one measure, at
// 480.
TEST_F(SmfWriterTest, FormatTwoGivesEveryPatternATrackFromTimeZero) {
    add(*ctx, 7, 0, 2, 1);
    ctx->patterns[7].program_set[0] = {1, 0xC9, 25};
    const auto lines = save(5);
    for (int t = 1; t <= kPatternCount; ++t) {
        const auto head = test::events_of(lines, t, {"Tempo", "Time_signature"});
        ASSERT_EQ(head.size(), 2u) << t;
        EXPECT_EQ(head[0], std::to_string(t) + ",0,Tempo,1000000");
    }
    EXPECT_EQ(test::events_of(lines, 8, {"Program_c", "Note_on_c", "End_track"}),
              (std::vector<std::string>{"8,0,Program_c,9,25", "8,60,Note_on_c,9,36,127", "8,90,Note_on_c,9,36,0",
                                        "8,480,End_track"}));
}

// Variable-length delta times straight from plain data: a division as long
// as the case needs, one note at its start.
TEST(SmfRender, DeltaTimesAboveOneHundredTwentySevenTakeMoreBytes) {
    // One measure is a single division of `ticks`, so the note's off follows its start by exactly
    // that delta: 128 = 1·128 + 0 gives 81 00, and 16384 = 1·128² gives 81 80 00.
    const struct {
        int ticks;
        std::vector<uint8_t> delta;
    } cases[] = {{127, {0x7F}}, {128, {0x81, 0x00}}, {16383, {0xFF, 0x7F}}, {16384, {0x81, 0x80, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        SmfSource src;
        src.title = "t";
        src.patterns.resize(kPatternCount);
        FilePattern& p = src.patterns[0];
        p.beats_per_measure = 1;
        p.divisions_per_beat = 1;
        p.division_ticks[0] = static_cast<int16_t>(c.ticks);
        p.lines[0].channel = 9;
        p.lines[0].key = 36;
        p.notes.push_back(FileNote{0, 0, 1, 0});
        src.measures = {0};
        Lcg random;
        const std::vector<uint8_t> b = render_smf(src, 6, random);
        // The delta must be followed directly by the note off, written as 99 24 00: a note on for
        // channel 9, key 36, velocity 0.
        std::vector<uint8_t> off = c.delta;
        for (uint8_t x : {0x99, 36, 0}) off.push_back(x);
        EXPECT_TRUE(contains(b, off));
    }
}

}  // namespace
}  // namespace kadenzo
