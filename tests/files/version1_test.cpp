// Version-1 documents (25 patterns, shorter header, blocks and tail), built
// byte by byte: the defaults of the missing fields, the timebase one higher,
// the tempo clamped, and patterns 26..50 keeping everything but their notes.
#include <gtest/gtest.h>

#include "model/pattern_defaults.h"
#include "document_sample.h"
#include "formats/document_file.h"
#include "files_test_util.h"
#include "version1_file.h"

namespace kadenzo {
namespace {

// Each test gets a filled context, then loads a version-1 file over it, so fields the file lacks
// show whether the load set a default or kept the earlier value.
class Version1Test : public ::testing::Test {
protected:
    test::ScratchDir dir;
    std::unique_ptr<Context> ctx = test::make_context();

    void SetUp() override {
        test::fill_document(*ctx);
        // Pattern index 40 lies past the 25 a version-1 file holds; its name must survive the
        // load.
        test::set_name(ctx->patterns[40].name, "Keep me");
        // All entries are set to 77 so entries beyond the eight lengths a version-1 block stores
        // can be seen to stay.
        ctx->patterns[0].division_ticks.fill(77);
    }
    // Writes the bytes as old.kdz in the scratch directory, names it as the document file and
    // loads it; the load must return 0.
    void load(const std::vector<uint8_t>& bytes) {
        test::write_bytes(dir.file("old.kdz"), bytes);
        test::set_name(ctx->settings.file_name, "old.kdz");
        ASSERT_EQ(k_load_file(*ctx), 0);
    }
};

TEST_F(Version1Test, LoadsTwentyFivePatternsWithTheDefaultsOfTheMissingFields) {
    // A second filled context keeps the pre-load values to compare patterns 26 to 50 with.
    auto before = test::make_context();
    test::fill_document(*before);
    load(test::v1_document(0, 10));

    const Pattern& p0 = ctx->patterns[0];
    EXPECT_EQ(test::name_of(p0.name), "V1 Beat");
    // Transpose 3, offset -4 and scale 2.0 come from v1_block; solo_line -1 and swing_index 0 are
    // defaults for fields the version-1 block lacks.
    EXPECT_EQ(std::tuple(p0.key_transpose, p0.loudness_offset, p0.tempo_scale, p0.solo_line, p0.swing_index),
              std::tuple(3, -4, 2.0f, -1, 0));
    // v1_block stores lengths 100 + i, so entry 7 reads 107.
    EXPECT_EQ(p0.division_ticks[7], 107);
    EXPECT_EQ(p0.division_ticks[8], 77) << "entries 8..31 stay";
    EXPECT_EQ(p0.program_set[5].status, 0xC5);
    EXPECT_EQ(p0.program_set[5].program, 255);
    EXPECT_EQ(p0.program_set[5].port_mask, 1);
    EXPECT_EQ(test::line_fields(p0.lines[6]),
              test::line_fields(PatternLine{{'O', 'l', 'd', ' ', '6'}, 9, 46, 64, 6, 6, 0, 1}));
    EXPECT_EQ(test::notes_of(*ctx, 0), (std::vector<std::array<int, 4>>{{0, 0, 2, 1}, {3, 0, 1, 2}, {1, 4, 4, 9}}));
    EXPECT_EQ(test::notes_of(*ctx, 24), (std::vector<std::array<int, 4>>{{19, 5, 1, 0}}));
    // Only the four loaded notes, three in pattern 1 and one in pattern 25, stay taken from the
    // pool, so the filled notes elsewhere were released.
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize - 4);

    // Patterns 26..50 keep their fields, but not their notes.
    for (int p = 25; p < kPatternCount; ++p) {
        const Pattern& now = ctx->patterns[p];
        const Pattern& was = before->patterns[p];
        EXPECT_EQ(now.note_count, 0);
        EXPECT_EQ(std::tuple(now.beats_per_measure, now.divisions_per_beat, now.tempo_scale, now.solo_line),
                  std::tuple(was.beats_per_measure, was.divisions_per_beat, was.tempo_scale, was.solo_line));
        EXPECT_EQ(test::line_fields(now.lines[4]), test::line_fields(was.lines[4]));
    }
    EXPECT_EQ(test::name_of(ctx->patterns[40].name), "Keep me");
}

TEST_F(Version1Test, HeaderAndTailTakeTheirVersionOneDefaults) {
    load(test::v1_document(0, 10));
    const Settings& s = ctx->settings;
    // The stored timebase 0 loads as 1.
    EXPECT_EQ(s.timebase_index, 1) << "one higher than stored";
    // The stored tempo 10 is below 24, so it is raised to 24.
    EXPECT_EQ(s.tempo, 24) << "clamped into 24..240 of 48 PPQN";
    EXPECT_EQ(std::tuple(s.current_pattern, s.line_info_mode, s.loudness_index, s.loudness_table[1]),
              std::tuple(2, 2, 5, 99));
    EXPECT_EQ(std::tuple(s.ball_mode, s.rescale_starts, s.rescale_durations, ctx->kit.set_all_channel),
              std::tuple(2, 1, 0, 0));
    EXPECT_EQ(s.swing_table, (std::array<int16_t, 11>{50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70}));
    const PlaySettings& ps = ctx->play_settings;
    EXPECT_EQ(std::tuple(ps.start_play_at, ps.play_range_mode, ps.follow_play, ps.section_start,
                         ps.section_end, ctx->play.range_start, ctx->play.range_end, ps.loop_play,
                         s.auto_fill_enabled, ps.program_sets_enabled),
              std::tuple(1, 1, 0, 0, 27, 0, 27, 0, 1, 0));
    const MidiControl& m = ctx->mctrl;
    EXPECT_EQ(std::tuple(m.thru_enabled, m.clock_ports, m.thru_ports, m.input_ports, m.send_start_stop,
                         m.receive_start_stop, m.recording_enabled, m.external_control_enabled),
              std::tuple(1, 0xFFFF, 1, 1, 0, 0, 0, 0));
    // The last five external-control words were written as 40.
    EXPECT_EQ(m.control_number[4], 40);
    // The default kit, import settings, metronome and an empty notepad.
    for (int i = 0; i < kLineCount; ++i) {
        EXPECT_EQ(test::name_of(ctx->kit.lines[i].name), "Line " + std::to_string(i + 1));
        EXPECT_EQ(ctx->kit.lines[i].key, 72 - i);
        EXPECT_EQ(ctx->kit.lines[i].channel, 0);
    }
    EXPECT_EQ(std::tuple(ctx->import.import_meter_choice, ctx->import.import_beats,
                         ctx->import.import_divisions, ctx->import.import_kit_choice, ctx->import.channel_filter[0]),
              std::tuple(0, 4, 4, 0, 0));
    EXPECT_EQ(std::tuple(ctx->metronome.metronome_on, ctx->metronome.metronome_ports, ctx->metronome.metronome_channel,
                         ctx->metronome.metronome_key, ctx->metronome.metronome_velocity),
              std::tuple(0, 1, 0, 60, 64));
    EXPECT_EQ(ctx->notepad, NotepadText{});
    // The running display's colours replace the loudness drawing of the file.
    Settings defaults;
    defaults.display_type = 15;
    set_default_colors(defaults);
    EXPECT_EQ(std::tuple(s.loudness_pattern, s.loudness_color, s.type_color, s.type_pattern, s.color_foreground),
              std::tuple(defaults.loudness_pattern, defaults.loudness_color, defaults.type_color,
                         defaults.type_pattern, defaults.color_foreground));
    // The score: 25 marks an empty measure, the view starts at 0.
    EXPECT_EQ(std::tuple(ctx->score.measure_count, ctx->score.number_interval, ctx->score.first_measure),
              std::tuple(30, 2, 0));
    // The stored score starts 0, 25, 24, 25; each 25 becomes -1, as does entry 1999, the last of
    // the 2000 written.
    EXPECT_EQ(std::vector<int16_t>(ctx->score.pat.begin(), ctx->score.pat.begin() + 4),
              (std::vector<int16_t>{0, -1, 24, -1}));
    EXPECT_EQ(ctx->score.pat[1999], -1);
}

TEST_F(Version1Test, TempoStaysWhenItFitsTheNewTimebase) {
    // Stored 10 loads as 11 with tempo 250 lowered to 240; stored 3 loads as 4 and tempo 100 fits,
    // so it stays. Loading twice also checks that a reload over a loaded document works.
    load(test::v1_document(10, 250));
    EXPECT_EQ(ctx->settings.timebase_index, 11);
    EXPECT_EQ(ctx->settings.tempo, 240);
    load(test::v1_document(3, 100));
    EXPECT_EQ(ctx->settings.timebase_index, 4);
    EXPECT_EQ(ctx->settings.tempo, 100);
}

TEST_F(Version1Test, StoredTimebaseOfElevenHasNoRowAboveAndIsRefused) {
    test::write_bytes(dir.file("old.kdz"), test::v1_document(11, 100));
    test::set_name(ctx->settings.file_name, "old.kdz");
    const ReadResult r = load_document(*ctx, "old.kdz");
    EXPECT_FALSE(r.ok);
    // The refusal points at the stored timebase: 7 header words, 10 loudness words and 20 pattern
    // and colour words are 37 two-byte words, 74 bytes in.
    EXPECT_EQ(r.offset, 74u);
}

TEST_F(Version1Test, ViewingListsOnlyTwentyFiveNamesAndPatternThirtyCopiesNothing) {
    test::write_bytes(dir.file("old.kdz"), test::v1_document(0, 10));
    test::set_name(ctx->settings.view_file_name, "old.kdz");
    for (int i = 0; i < kPatternCount; ++i) test::set_name(ctx->vname[i], "before");
    // Viewing fills vname from the file; only the first 25 entries change, so entry 25 keeps
    // "before".
    ASSERT_EQ(k_file_patterns(*ctx, 4, 0, 0), 0);
    EXPECT_EQ(test::name_of(ctx->vname[0]), "V1 Beat");
    EXPECT_EQ(test::name_of(ctx->vname[7]), "Old pattern 7");
    EXPECT_EQ(test::name_of(ctx->vname[24]), "Last");
    EXPECT_EQ(test::name_of(ctx->vname[25]), "before");

    auto reference = test::make_context();
    test::fill_document(*reference);
    ctx->settings.work_changed = 0;
    // File pattern 30 does not exist in a version-1 file, so the copy changes nothing and leaves
    // work_changed at 0.
    EXPECT_EQ(k_file_patterns(*ctx, 5, 30, 3), 0);
    EXPECT_EQ(ctx->settings.work_changed, 0);
    // Puts the two SetUp markers back to the reference's values so only the failed copy could make
    // the documents differ.
    test::set_name(ctx->patterns[40].name, "Groove 40");
    ctx->patterns[0].division_ticks = reference->patterns[0].division_ticks;
    test::expect_same_document(*reference, *ctx);

    // Copies file pattern 25 "Last" into pattern index 3; its meter 2 over 3 comes from the block,
    // solo_line and swing_index from defaults.
    ASSERT_EQ(k_file_patterns(*ctx, 5, 24, 3), 0);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    const Pattern& p3 = ctx->patterns[3];
    EXPECT_EQ(test::name_of(p3.name), "Last");
    EXPECT_EQ(std::tuple(p3.beats_per_measure, p3.divisions_per_beat, p3.solo_line, p3.swing_index),
              std::tuple(2, 3, -1, 0));
    EXPECT_EQ(p3.lines[2].port_mask, 1);
    EXPECT_EQ(test::notes_of(*ctx, 3), (std::vector<std::array<int, 4>>{{19, 5, 1, 0}}));
}

}  // namespace
}  // namespace kadenzo
