// The MIDI-file load page on a headless 720 x 348 screen, driven by scripted
// clicks and keys: choosing a file through the file selector, the filters
// and choices, the track list and its scrolling, the design hook, "Load"
// with its messages, and leaving the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../files/files_test_util.h"
#include "../files/smf_builder.h"
#include "../playback/page_test_rig.h"
#include "pages/midiload/smf_load_layout.h"
#include "pages/midiload/smf_load_page.h"

namespace kadenzo::midiload {
namespace {

constexpr int kPreviousPage = 0;
constexpr int kStayed = -1;

Hooks exit_hooks() {
    Hooks hooks;
    hooks.exit_program = [](int code) { throw test::ExitCalled{code}; };
    return hooks;
}

class SmfLoadPageTest : public ::testing::Test, protected PageTestRig {
protected:
    SmfLoadPageTest() : PageTestRig(exit_hooks()) {
        ctx->hooks.show_message = [this](Context&, int n) {
            messages.push_back(n);
            return false;
        };
        dir = std::make_unique<test::ScratchDir>();
        // Sharing off, as a run that turned it off leaves it: measure m is
        // pattern m.
        make_page(false);
        insert_note(*ctx, 7, 3, 2, 1, 0, false);
    }

    void make_page(bool share) {
        SmfLoadServices services;
        services.share_measures = share;
        services.keep_share_measures = [this](bool on) { kept.push_back(on); };
        services.answer_quit_request = [] { throw SessionEnded{}; };
        services.design_meter = [this](ui::ProgramToolkit&) {
            ++design_meter_calls;
            return 0;
        };
        services.busy_show = [this](ui::ProgramToolkit&, std::string_view text) { busy.push_back(std::string(text)); };
        services.busy_hide = [this](ui::ProgramToolkit&) {
            busy.push_back("hidden");
            return 0;
        };
        page = std::make_unique<SmfLoadPage>(*tk, services);
    }

    // Runs the page over the script: the page it returned, or kStayed when
    // the script ended first.
    int run(const std::string& text) {
        return run_script(text, [&] { return page->run(page_at(kPreviousPage)); }, kStayed);
    }
    static std::string click(int id) {
        const gfx::Rect r = area_rect(id);
        return "click " + std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2) + "\n";
    }
    static std::string choose(const std::string& name) {
        return click(kAreaViewFiles) + "type \"" + name + "\"\nkey Enter\n";
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir->file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A format-1 file of `tracks` tracks, a bass drum on every beat of the
    // first two measures in track 1.
    void put_song(const std::string& name, int tracks = 3) {
        test::SmfBytes b(1, 96);
        b.track().time_signature(0, 4, 2, 24);
        test::SmfTrackBytes& drums = b.track().name("Drums");
        for (int beat = 0; beat < 8; ++beat) drums.note(beat * 96, 9, 36, 100, 6);
        for (int t = 2; t < tracks; ++t) b.track().note(0, 9, 40 + t % 40, 100, 6);
        put(name, b.bytes());
    }
    bool inked(const gfx::Rect& r) const {
        for (int y = r.y1 + 1; y < r.y2; ++y)
            for (int x = r.x1 + 1; x < r.x2; ++x)
                if (pixel(x, y) != pixel(r.x1 + 1, r.y1 + 1)) return true;
        return false;
    }

    std::unique_ptr<test::ScratchDir> dir;
    std::unique_ptr<SmfLoadPage> page;
    std::vector<int> messages;
    std::vector<std::string> busy;
    std::vector<bool> kept;
    int design_meter_calls = 0;
};

TEST_F(SmfLoadPageTest, AFileChosenThroughTheSelectorIsListed) {
    put_song("song.mid");
    EXPECT_EQ(run(choose("song.mid")), kStayed);
    EXPECT_EQ(ctx->settings.current_page, 4);
    ASSERT_EQ(page->file().format, 1);
    ASSERT_EQ(page->file().tracks.size(), 3u);
    EXPECT_STREQ(page->file().tracks[0].name.data(), "Conductor Track?");
    EXPECT_STREQ(page->file().tracks[1].name.data(), "Drums");
    EXPECT_EQ(page->track_on(), (std::vector<int16_t>{0, 0, 0}));
    // The format, the count and three rows are written; the fourth row is empty.
    EXPECT_TRUE(inked(kFormatField));
    EXPECT_TRUE(inked(kTracksField));
    EXPECT_TRUE(inked(track_name_cell(2)));
    EXPECT_FALSE(inked(track_name_cell(3)));
    EXPECT_FALSE(inked(track_number_cell(3)));
}

TEST_F(SmfLoadPageTest, AFileThatIsNotMidiIsRefusedInTheDialog) {
    put("notes.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 1, 2, 3, 4});
    EXPECT_EQ(run(choose("notes.mid") + "key Esc\n"), kStayed);
    EXPECT_EQ(page->file().format, -1);
    EXPECT_FALSE(inked(kFormatField));
    EXPECT_EQ(ctx->store.free_count, kNotePoolSize - 1);
}

TEST_F(SmfLoadPageTest, FiltersAndChoices) {
    put_song("song.mid");
    std::string s = choose("song.mid") + click(kAreaChannel + 9) + click(kAreaChannel + 3) + click(kAreaChannel + 3);
    s += click(kAreaMeterChoice + 1) + click(kAreaKitChoice) + click(kAreaTrackRow + 1) + click(kAreaTrackRow + 5);
    EXPECT_EQ(run(s), kStayed);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ctx->import.channel_filter[c], c == 9 ? 1 : 0) << c;
    EXPECT_EQ(ctx->import.import_meter_choice, 1);
    EXPECT_EQ(ctx->import.import_kit_choice, 0);
    EXPECT_EQ(page->track_on(), (std::vector<int16_t>{0, 1, 0}));
    // A selected row is drawn highlighted: inverted inside.
    EXPECT_NE(pixel(500, track_name_cell(1).y1 + 2), pixel(500, track_name_cell(0).y1 + 2));

    EXPECT_EQ(run(click(kAreaAllChannels) + click(kAreaAllTracks)), kStayed);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ctx->import.channel_filter[c], 1) << c;
    EXPECT_EQ(page->track_on(), (std::vector<int16_t>{1, 1, 1}));
    EXPECT_EQ(run(click(kAreaAllChannels) + click(kAreaAllTracks)), kStayed);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ctx->import.channel_filter[c], 0) << c;
    EXPECT_EQ(page->track_on(), (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(SmfLoadPageTest, TheTrackListScrolls) {
    put_song("many.mid", 60);
    tk->scroll_repeat_ms = 5;
    // Held long enough to reach the end: 60 - 23 = 37 at most.
    const gfx::Rect down = area_rect(kAreaDown);
    const std::string at = std::to_string((down.x1 + down.x2) / 2) + " " + std::to_string((down.y1 + down.y2) / 2);
    EXPECT_EQ(run(choose("many.mid") + "press " + at + "\nwait 900\nrelease " + at + "\n"), kStayed);
    EXPECT_EQ(page->first_track(), 37);
    // The bar above the thumb pages up by 22, then the up arrow once.
    const gfx::Rect bar = area_rect(kAreaBar);
    EXPECT_EQ(run("click 689 " + std::to_string(bar.y2 - 3) + "\n"), kStayed);
    EXPECT_EQ(page->first_track(), 15);
    EXPECT_EQ(run(click(kAreaUp)), kStayed);
    EXPECT_EQ(page->first_track(), 14);
    // Row 0 now shows track 15: a click selects that track.
    EXPECT_EQ(run(click(kAreaTrackRow)), kStayed);
    EXPECT_EQ(page->track_on()[14], 1);
    EXPECT_EQ(run("click 689 30\n"), kStayed);  // below the thumb
    EXPECT_EQ(page->first_track(), 36);
}

TEST_F(SmfLoadPageTest, LoadNeedsAChannelAndATrack) {
    put_song("song.mid");
    // Without a file "Load" does nothing at all.
    EXPECT_EQ(run(click(kAreaLoad)), kStayed);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(run(choose("song.mid") + click(kAreaTrackRow + 1) + click(kAreaLoad)), kStayed);
    EXPECT_EQ(messages, (std::vector<int>{6}));
    EXPECT_EQ(run(click(kAreaAllChannels) + click(kAreaTrackRow + 1) + click(kAreaLoad)), kStayed);
    EXPECT_EQ(messages, (std::vector<int>{6, 7}));
    EXPECT_TRUE(busy.empty());
    EXPECT_EQ(ctx->patterns[7].note_count, 1);  // the document as it was
}

TEST_F(SmfLoadPageTest, LoadImportsAndLeavesThePage) {
    put_song("song.mid");
    ctx->settings.current_pattern = 5;
    ctx->settings.work_changed = 0;
    EXPECT_EQ(run(choose("song.mid") + click(kAreaAllChannels) + click(kAreaTrackRow + 1) + click(kAreaLoad)),
              kPreviousPage);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(busy, (std::vector<std::string>{"Loading...", "hidden"}));
    EXPECT_EQ(ctx->patterns[7].note_count, 0);
    for (int p : {0, 1}) {
        ASSERT_EQ(ctx->patterns[p].note_count, 4) << p;
        for (int beat = 0; beat < 4; ++beat) EXPECT_EQ(note_at(*ctx, p, beat).start, beat * 16);
    }
    EXPECT_EQ(ctx->patterns[0].lines[0].channel, 9);
    EXPECT_EQ(ctx->patterns[0].lines[0].key, 36);
    EXPECT_EQ(ctx->score.pat[1], 1);
    EXPECT_EQ(ctx->settings.current_pattern, 0);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    EXPECT_EQ(page->file().format, -1);  // closed on the way out
}

// The check box shows the choice, a click flips it and hands it on to be
// kept; "Load" then lets the two equal measures of the song share pattern 0.
TEST_F(SmfLoadPageTest, SharingRepeatedMeasuresIsAChoiceKeptAtOnce) {
    make_page(true);
    put_song("song.mid");
    EXPECT_EQ(run(""), kStayed);
    EXPECT_TRUE(inked(kShareBox));
    EXPECT_EQ(run(click(kAreaShareMeasures)), kStayed);
    EXPECT_FALSE(page->share_measures());
    EXPECT_FALSE(inked(kShareBox));
    // The label is part of the control.
    EXPECT_EQ(run("click 120 " + std::to_string(kShareBox.y1 + 7) + "\n"), kStayed);
    EXPECT_TRUE(page->share_measures());
    EXPECT_TRUE(inked(kShareBox));
    EXPECT_EQ(kept, (std::vector<bool>{false, true}));

    EXPECT_EQ(run(choose("song.mid") + click(kAreaAllChannels) + click(kAreaTrackRow + 1) + click(kAreaLoad)),
              kPreviousPage);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ctx->patterns[0].note_count, 4);
    EXPECT_EQ(ctx->patterns[1].note_count, 0);
    EXPECT_EQ(ctx->score.pat[0], 0);
    EXPECT_EQ(ctx->score.pat[1], 0);
    EXPECT_EQ(ctx->score.pat[2], -1);
}

TEST(ImportCutMessage, SaysHowManyMeasuresWereImported) {
    struct Case {
        ImportReport report;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{ImportOutcome::imported, 120, 120, 2, false}, {}},
        {{ImportOutcome::imported, 120, 99, 50, false},
         {"Sorry...only 50 different measures fit.", "Imported 99 of the file's 120 measures."}},
        {{ImportOutcome::imported, 2000, 2000, 2, true},
         {"Sorry...the score holds only 2000 measures.", "Imported the file's first 2000 measures."}},
    };
    for (const Case& c : cases) EXPECT_EQ(import_cut_message(c.report), c.lines) << c.report.imported;
}

TEST_F(SmfLoadPageTest, CancelEscapeAndTheDesignHook) {
    put_song("song.mid");
    EXPECT_EQ(run(click(kAreaDesignMeter) + click(kAreaDesignKit) + click(kAreaCancel)), kPreviousPage);
    EXPECT_EQ(design_meter_calls, 1);
    EXPECT_EQ(run(choose("song.mid") + "key Esc\n"), kPreviousPage);
    EXPECT_EQ(page->file().format, -1);
    EXPECT_EQ(ctx->patterns[7].note_count, 1);
}

}  // namespace
}  // namespace kadenzo::midiload
