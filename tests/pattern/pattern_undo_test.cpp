// Undo and redo on the pattern page: Ctrl+Z and Ctrl+Y through the page's
// keys, and an undo while the edited pattern plays, heard through the
// recording driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/undo_history.h"
#include "engine/clock_engine.h"
#include "pattern_page_test_util.h"

namespace kadenzo::pattern::test {
namespace {

using Notes = std::vector<std::vector<int>>;

class PatternUndoTest : public PatternPageTest {
protected:
    PatternUndoTest() {
        PageServices services;
        services.answer_quit_request = [] { throw SessionEnded{}; };
        services.undo = &history;
        page = std::make_unique<PatternPage>(*tk, *pb, services);
    }
    // Runs the hand-counted clock until the next tick plays division d.
    void play_to(int d) {
        ClockEngine& e = pb->engine;
        for (int n = 0; n < 100000 && ctx->play.division != d; ++n) {
            clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
            poll_playback(*pb);
        }
        ASSERT_EQ(ctx->play.division, d);
    }
    // Note-ons (velocity > 0) and note-offs of a key among messages.
    static std::pair<int, int> ons_offs(const std::vector<std::vector<uint8_t>>& sent, int key) {
        int on = 0, off = 0;
        for (const auto& m : sent) {
            if ((m[0] & 0xF0) != 0x90 || m[1] != key) continue;
            (m[2] > 0 ? on : off) += 1;
        }
        return {on, off};
    }

    UndoHistory history;
};

TEST_F(PatternUndoTest, CtrlZTakesBackEachDrawnNoteAndCtrlYMakesItAgain) {
    add_note(2, 9, 2);
    ctx->settings.work_changed = 0;
    run(drag(cell(2, 3), cell(2, 5)) + drag(cell(5, 6), cell(5, 7)) + "key Ctrl-Z\n");
    EXPECT_EQ(notes(), (Notes{{2, 3, 3, 4}, {2, 9, 2, 0}}));
    EXPECT_EQ(ctx->settings.work_changed, 1);
    run("key Ctrl-Z\n");
    EXPECT_EQ(notes(), (Notes{{2, 9, 2, 0}}));
    EXPECT_EQ(ctx->settings.work_changed, 0);  // as it was at the start
    const Point drawn = cell(2, 4);
    EXPECT_EQ(pixel(drawn.x, drawn.y), 15);  // redrawn without the note
    run("key Ctrl-Y\nkey Ctrl-Y\n");
    EXPECT_EQ(notes(), (Notes{{2, 3, 3, 4}, {5, 6, 2, 4}, {2, 9, 2, 0}}));
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

// Settings that do not mark the work changed are no undo step: after a
// drawn note and Alt-J (auto fill), Ctrl+Z takes back the note and keeps the
// setting as the user left it; toggled first, at rest, it drops no step.
TEST_F(PatternUndoTest, SettingsThatDoNotMarkTheWorkChangedAreNoUndoStep) {
    ctx->settings.work_changed = 0;
    const Notes before = notes();
    const int16_t fill = ctx->settings.auto_fill_enabled;
    run(drag(cell(2, 3), cell(2, 5)) + "key Alt-J\nkey Ctrl-Z\n");
    EXPECT_EQ(notes(), before);
    EXPECT_EQ(ctx->settings.auto_fill_enabled, fill ? 0 : 1);
    EXPECT_EQ(ctx->settings.work_changed, 0);
    run("key Ctrl-Y\nkey Alt-J\nkey Ctrl-Z\n");
    EXPECT_EQ(notes(), before);
    EXPECT_EQ(ctx->settings.auto_fill_enabled, fill);
}

TEST_F(PatternUndoTest, UndoWhileTheEditedPatternPlaysNeitherSkipsNorHangsANote) {
    for (int d : {0, 4, 8, 12}) add_note(0, d, 1);
    sent();
    run("key Space\n");
    ASSERT_EQ(ctx->rt.playing, 1);
    play_to(6);
    // Drawn while playing (after the position: it plays), then taken back.
    run(drag(cell(1, 10), cell(1, 10)) + "key Ctrl-Z\n");
    ASSERT_EQ(notes(), (Notes{{0, 0, 1, 0}, {0, 4, 1, 0}, {0, 8, 1, 0}, {0, 12, 1, 0}}));
    ASSERT_EQ(ctx->rt.playing, 1);
    sent();
    play_to(0);  // the rest of this pass
    const auto rest = sent();
    EXPECT_EQ(ons_offs(rest, 36).first, 2);  // divisions 8 and 12, once each
    EXPECT_EQ(ons_offs(rest, 37).first, 0);  // the undone note is not heard
    play_to(1);
    play_to(0);  // one whole pass
    const auto pass = sent();
    EXPECT_EQ(ons_offs(pass, 36).first, 4);
    run("key Space\n");
    const auto all_sent = sent();
    // Every note started was ended.
    const auto [on, off] = ons_offs(rest, 36);
    const auto [on2, off2] = ons_offs(pass, 36);
    const auto [on3, off3] = ons_offs(all_sent, 36);
    EXPECT_EQ(on + on2 + on3, off + off2 + off3);
}

}  // namespace
}  // namespace kadenzo::pattern::test
