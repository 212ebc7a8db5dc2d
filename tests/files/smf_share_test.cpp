// The MIDI-file import with identical measures sharing one pattern: a song
// of repeated grooves becomes a few patterns and a score of all its
// measures; a song of more different measures than patterns is cut where
// they run out; without sharing the import is one pattern per measure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "model/note_store.h"
#include "formats/smf_import.h"
#include "formats/smf_measures.h"
#include "files_test_util.h"
#include "smf_builder.h"

namespace kadenzo {
namespace {

using test::SmfBytes;
using test::SmfTrackBytes;

constexpr int kTicks = 96;            // a quarter note; a 4/4 measure is 4 of them
constexpr int kMeasure = 4 * kTicks;

// Groove A: bass drum on every beat, closed hi-hat on every eighth.
void groove_a(SmfTrackBytes& t, int m) {
    for (int beat = 0; beat < 4; ++beat) t.note(m * kMeasure + beat * kTicks, 9, 36, 100, 10);
    for (int e = 0; e < 8; ++e) t.note(m * kMeasure + e * kTicks / 2, 9, 42, 80, 10);
}
// Groove B: bass drum on 1 and 3, snare on 2 and 4.
void groove_b(SmfTrackBytes& t, int m) {
    for (int beat = 0; beat < 4; ++beat) t.note(m * kMeasure + beat * kTicks, 9, beat % 2 ? 38 : 36, 110, 10);
}

// A 4/4 file of `measures` measures, each written by measure(track, m).
std::vector<uint8_t> song(int measures, const std::function<void(SmfTrackBytes&, int)>& measure) {
    SmfBytes b(1, kTicks);
    b.track().time_signature(0, 4, 2, 24).tempo(0, 500000);
    SmfTrackBytes& drums = b.track().name("Drums");
    for (int m = 0; m < measures; ++m) measure(drums, m);
    return b.bytes();
}

// Three measures of A, then one of B, over and over.
std::vector<uint8_t> two_grooves(int measures) {
    return song(measures, [](SmfTrackBytes& t, int m) { m % 4 == 3 ? groove_b(t, m) : groove_a(t, m); });
}

class SmfShareTest : public ::testing::Test {
protected:
    SmfShareTest() : ctx(test::make_context()) { ctx->import.channel_filter.fill(1); }

    ImportReport import(const std::vector<uint8_t>& bytes, bool share) {
        SmfFile file;
        const ReadResult r = read_smf(bytes, file);
        EXPECT_TRUE(r.ok) << r.message;
        const std::vector<int16_t> on(file.tracks.size(), 1);
        return import_smf(*ctx, file, on, ImportOptions{share});
    }
    std::vector<int16_t> score(int n) const {
        return std::vector<int16_t>(ctx->score.pat.begin(), ctx->score.pat.begin() + n);
    }
    int patterns_with_notes() const {
        int n = 0;
        for (const Pattern& p : ctx->patterns) n += p.note_count > 0;
        return n;
    }

    std::unique_ptr<Context> ctx;
};

TEST_F(SmfShareTest, TwoGroovesOver120MeasuresAreTwoPatternsAndTheWholeScore) {
    const ImportReport r = import(two_grooves(120), true);
    EXPECT_EQ(r.outcome, ImportOutcome::imported);
    EXPECT_EQ(r.measures, 120);
    EXPECT_EQ(r.imported, 120);
    EXPECT_EQ(r.patterns, 2);
    EXPECT_FALSE(r.past_score_end);
    EXPECT_EQ(patterns_with_notes(), 2);
    EXPECT_EQ(ctx->patterns[0].note_count, 12);
    EXPECT_EQ(ctx->patterns[1].note_count, 4);
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize - 16);
    // Pattern 1 is groove B: its lines are the bass drum and the snare.
    EXPECT_EQ(ctx->patterns[1].lines[1].key, 38);
    std::vector<int16_t> expected;
    for (int m = 0; m < 120; ++m) expected.push_back(m % 4 == 3 ? 1 : 0);
    expected.push_back(-1);  // the score ends there
    EXPECT_EQ(score(121), expected);
    EXPECT_EQ(ctx->score.measure_count, 120);
    EXPECT_EQ(ctx->play_settings.section_end, 119);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

// Groove A on even measures, a measure of its own (a drum nobody else
// plays) on odd ones: the 51st different measure is measure 100.
TEST_F(SmfShareTest, MoreThan50DifferentMeasuresStopWhereThePatternsRunOut) {
    const auto measure = [](SmfTrackBytes& t, int m) {
        if (m % 2 == 0) groove_a(t, m);
        else t.note(m * kMeasure, 9, 30 + m / 2, 100, 10);
    };
    const ImportReport r = import(song(120, measure), true);
    EXPECT_EQ(r.outcome, ImportOutcome::imported);
    EXPECT_EQ(r.measures, 120);
    EXPECT_EQ(r.imported, 99);
    EXPECT_EQ(r.patterns, 50);
    EXPECT_EQ(patterns_with_notes(), 50);
    EXPECT_EQ(ctx->score.measure_count, 99);
    EXPECT_EQ(ctx->score.pat[96], 0);
    EXPECT_EQ(ctx->score.pat[97], 49);
    EXPECT_EQ(ctx->score.pat[98], 0);
    EXPECT_EQ(ctx->score.pat[99], -1);
    EXPECT_EQ(ctx->patterns[49].lines[0].key, 30 + 97 / 2);
}

// A song past the score's 2000 measures: the first 2000 are imported and
// the report says the song went on.
TEST_F(SmfShareTest, ASongLongerThanTheScoreIsCutAtItsEnd) {
    const ImportReport r = import(two_grooves(2004), true);
    EXPECT_EQ(r.measures, kMeasureSlots);
    EXPECT_EQ(r.imported, kMeasureSlots);
    EXPECT_TRUE(r.past_score_end);
    EXPECT_EQ(ctx->score.measure_count, kMeasureSlots);
    EXPECT_EQ(ctx->score.pat[kMeasureSlots - 1], 1);
}

// Without sharing, measure m is pattern m and the patterns end at 50
// measures, whatever repeats.
TEST_F(SmfShareTest, WithoutSharingEachMeasureIsItsOwnPattern) {
    const ImportReport r = import(two_grooves(120), false);
    EXPECT_EQ(r.outcome, ImportOutcome::imported);
    EXPECT_EQ(r.imported, kPatternCount);
    EXPECT_FALSE(r.past_score_end);
    EXPECT_EQ(patterns_with_notes(), kPatternCount);
    for (int p = 0; p < kPatternCount; ++p) {
        EXPECT_EQ(ctx->patterns[p].note_count, p % 4 == 3 ? 4 : 12) << p;
        EXPECT_EQ(ctx->score.pat[p], p);
    }
    EXPECT_EQ(ctx->score.pat[kPatternCount], -1);
    EXPECT_EQ(ctx->score.measure_count, kPatternCount);
}

// What pattern p plays: meter, tempo scale and the notes by drum.
std::vector<std::vector<int>> played(Context& ctx, int p) {
    const Pattern& pattern = ctx.patterns[p];
    std::vector<std::vector<int>> out{{pattern.beats_per_measure, pattern.divisions_per_beat,
                                       static_cast<int>(pattern.tempo_scale * 1000)}};
    for (int i = 0; i < pattern.note_count; ++i) {
        const Note& n = note_at(ctx, p, i);
        const PatternLine& line = pattern.lines[n.line];
        out.push_back({line.channel, line.key, n.start, n.length, n.loudness});
    }
    std::sort(out.begin() + 1, out.end());
    return out;
}

// On real songs, sharing changes nothing of what the score plays: each of the
// first 50 measures plays what its own pattern plays without sharing.
TEST_F(SmfShareTest, RealSongsPlayAlikeWithAndWithoutSharing) {
    const std::filesystem::path dir = "/usr/share/games/openttd/baseset/openmsx";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "openttd-openmsx is not installed";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".mid") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const ImportReport own = import(bytes, false);
        ASSERT_EQ(own.outcome, ImportOutcome::imported);
        std::vector<std::vector<std::vector<int>>> alone;
        for (int p = 0; p < own.imported; ++p) alone.push_back(played(*ctx, p));
        const ImportReport shared = import(bytes, true);
        ASSERT_EQ(shared.outcome, ImportOutcome::imported);
        EXPECT_LE(shared.patterns, kPatternCount);
        EXPECT_GE(shared.imported, own.imported);
        for (int m = 0; m < own.imported; ++m) EXPECT_EQ(played(*ctx, ctx->score.pat[m]), alone[m]) << m;
    }
    EXPECT_GT(files, 20);
}

// What makes two measures the same, on measures of one note each.
TEST(SameMeasure, ThePlayedNotesAndTheMeterCount) {
    const auto measure = [](int line, int key, int start, int length, int loudness) {
        ImportedMeasure m;
        m.pattern.beats_per_measure = 4;
        m.pattern.divisions_per_beat = 16;
        m.pattern.lines[line].channel = 9;
        m.pattern.lines[line].key = static_cast<int8_t>(key);
        m.notes.push_back({int16_t(line), int16_t(start), int16_t(length), int16_t(loudness), 0});
        return m;
    };
    const ImportedMeasure base = measure(0, 36, 4, 2, 3);
    struct Case {
        const char* what;
        ImportedMeasure other;
        bool same;
    };
    ImportedMeasure slower = base;
    slower.pattern.tempo_scale = 0.5f;
    ImportedMeasure three_beats = base;
    three_beats.pattern.beats_per_measure = 3;
    ImportedMeasure renamed = base;
    renamed.pattern.lines[0].name[0] = 'X';
    const Case cases[] = {
        {"itself", base, true},
        {"the drum on another line", measure(5, 36, 4, 2, 3), true},
        {"a line renamed", renamed, true},
        {"another drum", measure(0, 38, 4, 2, 3), false},
        {"another division", measure(0, 36, 5, 2, 3), false},
        {"another length", measure(0, 36, 4, 1, 3), false},
        {"another loudness", measure(0, 36, 4, 2, 4), false},
        {"another tempo scale", slower, false},
        {"another meter", three_beats, false},
        {"no note", ImportedMeasure{base.pattern, {}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_measure(base, c.other), c.same) << c.what;
}

}  // namespace
}  // namespace kadenzo
