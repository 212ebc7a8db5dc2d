// The pattern page driven as a user drives it: drawing, erasing and
// re-colouring notes with the mouse, auditioning lines, the line column's
// cells, the keys, "Copy to", and playback started from the page.
#include <gtest/gtest.h>

#include "pages/pattern/pattern_page_layout.h"
#include "doubles/manual_tempo_source.h"
#include "engine/clock_engine.h"
#include "engine/clock_sync.h"
#include "dialogs/settings/settings_dialogs.h"
#include "pattern_page_test_util.h"
#include "toolkit/menu_bar.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo::pattern::test {
namespace {

using Notes = std::vector<std::vector<int>>;

TEST_F(PatternPageTest, DraggingDrawsANoteUpToTheNextNoteOfItsLine) {
    add_note(2, 9, 2);
    run(drag(cell(2, 3), cell(2, 14)) +          // stops before the note at 9
        drag(cell(5, 6), cell(5, 1)) +           // to the left: length 1
        drag(cell(7, 0), cell(7, 0)) +           // a plain click: length 1
        drag(cell(9, 4), cell(12, 7)));          // the pointer may leave the line
    EXPECT_EQ(notes(), (Notes{{7, 0, 1, 4}, {2, 3, 6, 4}, {9, 4, 4, 4}, {5, 6, 1, 4}, {2, 9, 2, 0}}));
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST_F(PatternPageTest, ANoteThatDoesNotFitInTheStoreIsErasedAfterTheMessage) {
    ASSERT_TRUE(allocate_pattern_notes(*ctx, 9, ctx->store.free_count));  // pattern 10 takes every note
    // The wait lets the store-full message appear before Enter dismisses it.
    run(drag(cell(4, 2), cell(4, 6)) + "wait 50\nkey Enter\n");
    EXPECT_TRUE(notes().empty());
    const Point p = cell(4, 4);
    EXPECT_EQ(pixel(p.x, p.y), 15);  // the drawn box is gone
}

TEST_F(PatternPageTest, ClickingANoteErasesItButReleasingOnAnotherNoteChangesNothing) {
    add_note(1, 0, 4);
    add_note(1, 8, 2);
    add_note(3, 4, 2);
    run(drag(cell(1, 0), cell(1, 9)) +   // pressed on one note, released on another
        drag(cell(3, 5), cell(3, 4)));   // moved inside the same note: erased
    EXPECT_EQ(notes(), (Notes{{1, 0, 4, 0}, {1, 8, 2, 0}}));
    // Every pixel of a 5 by 5 square round the erased cell's centre must show 15, the value
    // checked for an empty cell above. Rect takes the corners (x1, y1, x2, y2), as the loops read
    // them.
    const gfx::Rect erased_cell(cell(3, 5).x - 2, cell(3, 5).y - 2, cell(3, 5).x + 2, cell(3, 5).y + 2);
    for (int y = erased_cell.y1; y <= erased_cell.y2; ++y)
        for (int x = erased_cell.x1; x <= erased_cell.x2; ++x) ASSERT_EQ(pixel(x, y), 15) << x << "," << y;
}

TEST_F(PatternPageTest, RightClickGivesANoteTheCurrentLoudness) {
    add_note(4, 2, 3, 0);
    ctx->settings.loudness_index = 7;
    // Division 3 falls inside the note covering 2..4, and the note's loudness becomes the index 7
    // itself.
    run("rclick " + at(cell(4, 3)) + "\n");
    EXPECT_EQ(notes(), (Notes{{4, 2, 3, 7}}));
}

TEST_F(PatternPageTest, RightButtonAuditionsLinesOnlyWhileStopped) {
    ctx->patterns[0].lines[2].channel = 9;
    // Drops what was sent earlier, so only the audition is compared.
    sent();
    const Point a = cell(2, 5), b = cell(6, 5);
    run("press " + at(a) + " right\nmove " + at(b) + "\nrelease " + at(b) + " right\n");
    const uint8_t v = static_cast<uint8_t>(ctx->settings.loudness_table[ctx->settings.loudness_index]);
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{
                          {0x99, 38, v}, {0x99, 38, 0}, {0x90, 42, v}, {0x90, 42, 0}}));
    EXPECT_TRUE(notes().empty());

    ctx->rt.playing = 1;  // while playing an empty cell sounds nothing
    run("rclick " + at(a) + "\n");
    ctx->rt.playing = 0;
    EXPECT_TRUE(sent().empty());
}

TEST_F(PatternPageTest, AltMUnmutesAllWhenAnyIsMutedElseMutesAll) {
    ctx->patterns[0].lines[6].muted = 1;
    run("key Alt-M\n");
    for (const PatternLine& l : ctx->patterns[0].lines) EXPECT_EQ(l.muted, 0);
    run("key Alt-M\n");
    for (const PatternLine& l : ctx->patterns[0].lines) EXPECT_EQ(l.muted, 1);
}

TEST_F(PatternPageTest, LineColumnCellsEditChannelMuteAndSolo) {
    ctx->settings.line_info_mode = kShowChannelKey;
    ctx->patterns[0].lines[3].channel = 5;
    const gfx::Rect chan = first_cell(kShowChannelKey, 3).rect;
    const std::string c = std::to_string((chan.x1 + chan.x2) / 2) + " " + std::to_string((chan.y1 + chan.y2) / 2);
    // The channel cell's centre is clicked, then 0 is typed and confirmed.
    run("click " + c + "\ntype \"0\"\nkey Enter\n");
    EXPECT_EQ(ctx->patterns[0].lines[3].channel, 0);  // 0 is clamped to channel 1

    ctx->settings.line_info_mode = kShowMuteSolo;
    auto centre = [](const gfx::Rect& r) { return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2); };
    run("click " + centre(first_cell(kShowMuteSolo, 2).rect) + "\nclick " + centre(second_cell(kShowMuteSolo, 7).rect) +
        "\n");
    EXPECT_EQ(ctx->patterns[0].lines[2].muted, 1);
    EXPECT_EQ(ctx->patterns[0].solo_line, 7);
    run("click " + centre(second_cell(kShowMuteSolo, 4).rect) + "\n");
    EXPECT_EQ(ctx->patterns[0].solo_line, 4);
    run("click " + centre(second_cell(kShowMuteSolo, 4).rect) + "\n");
    EXPECT_EQ(ctx->patterns[0].solo_line, -1);  // the soloed line's box clears the solo
}

TEST_F(PatternPageTest, NamesAreTypedIntoTheirCellsAndAnEmptyEntryKeepsTheOld) {
    ctx->settings.line_info_mode = kShowNames;
    auto centre = [](const gfx::Rect& r) { return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2); };
    std::string erase;
    // 24 Backspaces empty the field before each entry.
    for (int i = 0; i < 24; ++i) erase += "key Backspace\n";
    run("click " + centre(name_cell_rect(2)) + "\n" + erase + "type \"Big Kick\"\nkey Enter\n" +
        "click " + centre(fixed_area(kAreaNameBox)) + "\n" + erase + "type \"Verse\"\nkey Enter\n");
    EXPECT_STREQ(ctx->patterns[0].lines[2].name.data(), "Big Kick");
    EXPECT_STREQ(ctx->patterns[0].name.data(), "Verse");

    run("click " + centre(name_cell_rect(2)) + "\n" + erase + "key Enter\n");
    EXPECT_STREQ(ctx->patterns[0].lines[2].name.data(), "Big Kick");
}

TEST_F(PatternPageTest, KeysSetLoudnessLineColumnAndStartOfPlay) {
    // Two Tabs raise the loudness index to 6. After F10, Tab gives 0, and Shift-Tab from 0 wraps
    // round to 9.
    run("key Tab\nkey Tab\n");
    EXPECT_EQ(ctx->settings.loudness_index, 6);
    run("key F10\nkey Tab\n");
    EXPECT_EQ(ctx->settings.loudness_index, 0);
    run("key Shift-Tab\n");
    EXPECT_EQ(ctx->settings.loudness_index, 9);
    run("key 5\n");
    EXPECT_EQ(ctx->settings.line_info_mode, kShowMuteSolo);
    EXPECT_TRUE(tk->mbar.checked(ui::pattern_menu::kDisplay, ui::pattern_menu::display::kMuteSolo));
    EXPECT_FALSE(tk->mbar.checked(ui::pattern_menu::kDisplay, ui::pattern_menu::display::kChannelKey));
    run("key Alt-3\n");
    EXPECT_EQ(ctx->play_settings.start_play_at, 2);
    EXPECT_TRUE(tk->mbar.checked(ui::pattern_menu::kOptions, ui::pattern_menu::options::kStartAtDivision));
    EXPECT_FALSE(tk->mbar.checked(ui::pattern_menu::kOptions, ui::pattern_menu::options::kStartAtMeasure));
    // run returns the page that Alt-F3 went to, here 2.
    EXPECT_EQ(run("key Alt-F3\n"), 2);
}

TEST_F(PatternPageTest, TempoSliderAndNumberSetTheTempoWithinTheTimebaseLimits) {
    const TimebaseRow& row = kTimebases[ctx->settings.timebase_index];
    // Slider (677, 9)-(696, 123): its inner bottom 10 and top 122.
    run("drag 686 20 686 66\n");
    // The drag ends at y 66. The tempo is the lowest plus the range times (66 - 10) / 112, the
    // slider's inner height, in integer arithmetic.
    EXPECT_EQ(ctx->settings.tempo, row.lowest_tempo + (row.highest_tempo - row.lowest_tempo) * (66 - 10) / 112);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    // 999 typed into the number box below the slider is cut to the timebase's highest tempo.
    run("click 686 132\ntype \"999\"\nkey Enter\n");
    EXPECT_EQ(ctx->settings.tempo, row.highest_tempo);

    // Hovering shows what a click would set, and nothing changes.
    const int tempo = ctx->settings.tempo;
    run("move 686 10\n");
    EXPECT_EQ(ctx->settings.tempo, tempo);
    // y 10 is the slider's inner bottom, so hovering there reads the lowest tempo.
    EXPECT_EQ(page->tempo_at_pointer(), row.lowest_tempo);

    ctx->settings.clock_source = 1;  // the external clock sets the pace
    run("drag 686 20 686 100\n");
    EXPECT_EQ(ctx->settings.tempo, tempo);
}

TEST_F(PatternPageTest, MenuEntriesSetOptionsAndDisplay) {
    ctx->settings.current_page = 0;
    // Builds the menu bar for page 0, so choose can read the rectangles of its titles and entries.
    ui::mbar_build(*tk);
    namespace pm = ui::pattern_menu;
    // A drag from the menu's title to the entry's centre, as a user chooses.
    auto choose = [&](int m, int item) {
        const gfx::Rect t = tk->mbar.br[m], e = tk->mbar.menu[m].br[item];
        return "drag " + std::to_string((t.x1 + t.x2) / 2) + " " + std::to_string((t.y1 + t.y2) / 2) + " " +
               std::to_string((e.x1 + e.x2) / 2) + " " + std::to_string((e.y1 + e.y2) / 2) + "\n";
    };
    ctx->mctrl.external_control_enabled = 1;
    run(choose(pm::kOptions, pm::options::kRecording) + choose(pm::kDisplay, pm::display::kMuteSolo) +
        choose(pm::kDisplay, pm::display::kBallOnBeat) + choose(pm::kOptions, pm::options::kAutoFill));
    EXPECT_EQ(ctx->mctrl.recording_enabled, 1);
    EXPECT_EQ(ctx->mctrl.external_control_enabled, 0);  // the two exclude each other
    EXPECT_FALSE(tk->mbar.checked(pm::kOptions, pm::options::kExternalControl));
    EXPECT_EQ(ctx->settings.line_info_mode, kShowMuteSolo);
    EXPECT_EQ(ctx->settings.ball_mode, 1);
    EXPECT_TRUE(tk->mbar.checked(pm::kDisplay, pm::display::kBallOnBeat));
    EXPECT_FALSE(tk->mbar.checked(pm::kDisplay, pm::display::kBallOnDivision));
    EXPECT_EQ(ctx->settings.auto_fill_enabled, 0);
    // Choosing Notepad from the Page menu leaves the page, and run reports page 3.
    EXPECT_EQ(run(choose(pm::kPage, ui::page_menu::kNotepad)), 3);
}

TEST_F(PatternPageTest, CopyToCopiesTheCurrentPatternAndPicksTheCopy) {
    add_note(0, 0, 1);
    const gfx::Rect r = fixed_area(kAreaCopyTo);
    const std::string field = std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2);
    // Typed numbers count from 1. 51 is past the last pattern and 1 is pattern 0 itself, so
    // neither copies anything or changes the current pattern.
    for (const char* typed : {"51", "1"}) {  // out of range, and the pattern itself
        run("click " + field + "\ntype \"" + typed + "\"\nkey Enter\n");
        EXPECT_EQ(ctx->settings.current_pattern, 0) << typed;
        EXPECT_TRUE(notes(49).empty());
    }
    // 3 means pattern index 2: the note is copied there and the page moves to the copy.
    run("click " + field + "\ntype \"3\"\nkey Enter\n");
    EXPECT_EQ(ctx->settings.current_pattern, 2);
    EXPECT_EQ(notes(2), (Notes{{0, 0, 1, 0}}));
}

TEST_F(PatternPageTest, SpacePlaysThePatternAndPatternButtonsQueueWhilePlaying) {
    add_note(0, 0, 1);
    add_note(0, 0, 1, 0, 4);
    sent();
    run("key Space\n");
    EXPECT_EQ(ctx->rt.playing, 1);
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{{0x90, 36, 127}}));
    const gfx::Rect b = pattern_button_rect(4);
    run("click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n");
    EXPECT_EQ(ctx->play.queued_pattern, 4);
    EXPECT_EQ(ctx->settings.current_pattern, 0);
    // At the end of the measure the queued pattern takes over; the page's
    // loop then makes it the current one.
    ClockEngine& e = pb->engine;
    // Each step moves the counted clock to the next count's time and lets playback run. It stops
    // when the take-over flag appears or after 100000 counts.
    for (int n = 0; n < 100000 && !(ctx->play.play_display & kDisplayTakeOver); ++n) {
        clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
        poll_playback(*pb);
    }
    ASSERT_TRUE(ctx->play.play_display & kDisplayTakeOver);
    // The wait lets the page loop see the take-over, make pattern 4 current and clear both display
    // flags.
    run("wait 10\n");
    EXPECT_EQ(ctx->settings.current_pattern, 4);
    EXPECT_EQ(ctx->play.play_display & (kDisplayTakeOver | kDisplayQueued), 0);
    run("key Space\n");
    EXPECT_EQ(ctx->rt.playing, 0);
}

// The Link peers box: drawn while the clock follows Link, drawn again by
// the page loop's poll when a peer comes or goes (no page redraw), and gone
// when Link is left.
TEST_F(PatternPageTest, TheLinkPeersBoxFollowsThePeersWhileLinkIsOn) {
    drivers::ManualTempoSource* source = nullptr;
    // Opening a sync source now yields a ManualTempoSource that keeps the given change callback,
    // and the test reaches it through source.
    pb->sync.open = [&](ClockSync, double, std::function<void()> on_change,
                        std::string&) -> std::unique_ptr<drivers::TempoSource> {
        auto s = std::make_unique<drivers::ManualTempoSource>();
        s->on_change = std::move(on_change);
        source = s.get();
        return s;
    };
    const auto box = [&] {
        std::vector<int> px;
        for (int y = kLinkPeersBox.y1; y <= kLinkPeersBox.y2; ++y)
            for (int x = kLinkPeersBox.x1; x <= kLinkPeersBox.x2; ++x) px.push_back(pixel(x, y));
        return px;
    };
    run("wait 20\n");
    const std::vector<int> without = box();
    // Before Link is chosen, the whole box shows the unused colour.
    EXPECT_EQ(without, std::vector<int>(without.size(), ctx->settings.color_unused));
    // Choosing Link is expected to return an empty string.
    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::link), "");
    source->set_peers(2);
    run("wait 20\n");
    const std::vector<int> two = box();
    EXPECT_NE(two, without);

    source->set_peers(1);
    // Only the poll runs here, not a page redraw, so a changed box shows that the poll redrew it.
    sync_transport_poll(*pb);
    const std::vector<int> one = box();
    EXPECT_NE(one, two);
    source->set_peers(2);
    sync_transport_poll(*pb);
    // Going back to two peers gives back exactly the pixels drawn for two.
    EXPECT_EQ(box(), two);

    ASSERT_EQ(choose_clock_sync(*pb, ClockSync::none), "");
    sync_transport_poll(*pb);
    // Leaving Link and polling once returns the box to the unused colour.
    EXPECT_EQ(box(), without);
}

}  // namespace
}  // namespace kadenzo::pattern::test
