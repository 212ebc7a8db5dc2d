// Undo and redo on the document: every kind of edit taken back and made
// again gives back the document's bytes exactly; the saved state clears
// work_changed; a running playback keeps a valid cursor; the history stays
// inside its bounds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/division_ticks.h"
#include "model/note_store.h"
#include "document_sample.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "formats/undo_history.h"
#include "files_test_util.h"
#include "dialogs/pattern/metric_design.h"
#include "model/pattern_ops.h"
#include "model/score_ops.h"

namespace kadenzo {
namespace {

// What a save would write: the whole document, view fields included.
std::vector<uint8_t> saved_bytes(const Context& ctx) {
    // Captures the context into a heap-held DocumentFile and serialises it, so two results compare
    // equal only if every field the writer emits matches; a restore that misses any field shows up
    // as a byte difference.
    const auto doc = std::make_unique<DocumentFile>(capture_document(ctx));
    return write_document(*doc);
}

// The name only labels failures through SCOPED_TRACE; the edit mutates the context it is given and
// is observed by the test afterwards.
struct EditCase {
    const char* name;
    std::function<void(Context&)> edit;
};

void draw_note(Context& ctx) { ASSERT_TRUE(insert_note(ctx, 7, 3, 5, 2, 7, false)); }

// The first test applies these in this order to one context, each starting from the state the
// previous edit left after its redo. Entries that write fields directly also set work_changed
// themselves.
const EditCase kEdits[] = {
    {"note drawn", draw_note},
    {"note erased", [](Context& c) { delete_note(c, 1, 0); }},
    {"loudness changed", [](Context& c) { note_at(c, 2, 0).loudness = 9; c.settings.work_changed = 1; }},
    {"beat inserted", [](Context& c) { pattern::insert_beat(c, 3, 0); }},
    {"lines sorted", [](Context& c) { pattern::sort_lines(c, 4); }},
    {"meter changed with rescaling",
     [](Context& c) {
         // Both rescale flags are set before the meter change so it rescales starts and durations
         // as part of the same edit.
         c.settings.rescale_starts = 1;
         c.settings.rescale_durations = 1;
         pattern::change_meter(c, 4, 3, 8);
     }},
    {"score measures painted",
     [](Context& c) {
         // Measures 2 to 8, seven in all, are set to pattern 7 as one edit.
         for (int m = 2; m < 9; ++m) c.score.pat[m] = 7;
         c.settings.work_changed = 1;
     }},
    {"kit lines replaced",
     [](Context& c) {
         // Every kit line is renamed, so the whole kit differs from the filled one.
         for (int i = 0; i < kLineCount; ++i) test::set_name(c.kit.lines[i].name, "Loaded");
         c.settings.work_changed = 1;
     }},
    {"librarian copy", [](Context& c) { ASSERT_EQ(k_file_patterns(c, 5, 2, 9), 0); }},
    {"notepad typed",
     [](Context& c) {
         test::set_name(c.notepad[3], "typed words");
         c.settings.work_changed = 1;
     }},
};

// The constructor saves a second filled document as other.kdz, with all its pattern names changed
// to "Other" so a librarian copy from it changes the bytes, and points view_file_name at it. dir
// is declared first, so the scratch directory exists before the body saves and is removed only
// after the other members are gone.
class UndoHistoryTest : public ::testing::Test {
protected:
    UndoHistoryTest() : ctx(test::make_context()) {
        test::fill_document(*ctx);
        // The librarian copies from another document on disk.
        auto other = test::make_context();
        test::fill_document(*other);
        for (int p = 0; p < kPatternCount; ++p) test::set_name(other->patterns[p].name, "Other");
        // k_save_file writes to the name in settings.file_name, so it is set first.
        test::set_name(other->settings.file_name, "other.kdz");
        EXPECT_EQ(k_save_file(*other), 0);
        test::set_name(ctx->settings.view_file_name, "other.kdz");
        // Cleared so the baseline counts as the saved state; the work_changed test depends on it.
        ctx->settings.work_changed = 0;
        // The first observe records the baseline that every later undo can return to.
        history.observe(*ctx);
    }

    test::ScratchDir dir;
    std::unique_ptr<Context> ctx;
    UndoHistory history;
};

TEST_F(UndoHistoryTest, EveryEditIsTakenBackAndMadeAgain) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        // Bytes before and after each edit are kept so undo and redo can be checked against the
        // exact states.
        const std::vector<uint8_t> before = saved_bytes(*ctx);
        c.edit(*ctx);
        // Observing after the edit is what records it as one undo step.
        history.observe(*ctx);
        const std::vector<uint8_t> after = saved_bytes(*ctx);
        // An edit that changed nothing would make the undo and redo checks prove nothing.
        ASSERT_NE(before, after);
        ASSERT_EQ(history.undo(*ctx), UndoResult::done);
        EXPECT_EQ(saved_bytes(*ctx), before);
        ASSERT_EQ(history.redo(*ctx), UndoResult::done);
        EXPECT_EQ(saved_bytes(*ctx), after);
    }
    // All of them, back to the start, one step each.
    for (size_t i = 0; i < std::size(kEdits); ++i) ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    // With all ten steps undone only the baseline is left, so one more undo finds nothing.
    EXPECT_EQ(history.undo(*ctx), UndoResult::nothing);
    // A newly filled document serves as the reference, so the final bytes must match what
    // fill_document alone produces.
    auto fresh = test::make_context();
    test::fill_document(*fresh);
    EXPECT_EQ(saved_bytes(*ctx), saved_bytes(*fresh));
}

TEST_F(UndoHistoryTest, LookingAroundIsNoStepAndUndoShowsThePatternItChanged) {
    // Only view fields change here; the next check expects that observe does not count it as a
    // step.
    ctx->settings.current_pattern = 6;
    ctx->score.first_measure = 3;
    history.observe(*ctx);
    EXPECT_EQ(history.undo_steps(), 0u);
    draw_note(*ctx);  // on pattern 7, while pattern 6 is shown
    history.observe(*ctx);
    // The view moves away after the edit is recorded; undo is expected to bring back pattern 6 and
    // measure 3, the view at the time of the edit, not 12.
    ctx->settings.current_pattern = 12;
    history.observe(*ctx);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.current_pattern, 6);
    EXPECT_EQ(ctx->score.first_measure, 3);
    EXPECT_EQ(find_note_at(*ctx, 7, 3, 5), -1);
}

TEST_F(UndoHistoryTest, UndoToTheSavedStateClearsWorkChanged) {
    draw_note(*ctx);
    history.observe(*ctx);
    note_at(*ctx, 7, 0).loudness = 2;
    ctx->settings.work_changed = 1;
    history.observe(*ctx);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.work_changed, 0);  // as loaded
    ASSERT_EQ(history.redo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    // Saved here: this is now the state without a question.
    ctx->settings.work_changed = 0;
    history.observe(*ctx);
    // Undo away from the newly saved state marks the work changed again, and redo back clears it.
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    ASSERT_EQ(history.redo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

TEST_F(UndoHistoryTest, ALoadStartsTheHistoryAgainAndANewEditDropsTheRedoSteps) {
    draw_note(*ctx);
    history.observe(*ctx);
    // Undoing the one edit leaves exactly one redo step.
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(history.redo_steps(), 1u);
    // A new edit after an undo discards the pending redo step.
    delete_note(*ctx, 1, 0);
    history.observe(*ctx);
    EXPECT_EQ(history.redo_steps(), 0u);
    EXPECT_EQ(history.redo(*ctx), UndoResult::nothing);
    test::set_name(ctx->settings.file_name, "other.kdz");
    // Loading other.kdz replaces the document; after the observe the history holds no undo steps,
    // so the load cannot be undone.
    ASSERT_EQ(k_load_file(*ctx), 0);
    ctx->settings.work_changed = 0;
    history.observe(*ctx);
    EXPECT_EQ(history.undo_steps(), 0u);
    EXPECT_EQ(history.undo(*ctx), UndoResult::nothing);
}

TEST_F(UndoHistoryTest, TypingJoinsOneStepUntilAPauseOrAnotherAction) {
    const std::vector<uint8_t> start = saved_bytes(*ctx);
    // Each call types one 'x' and observes with the typing flag and a time in milliseconds.
    auto type = [&](int at, int64_t ms) {
        ctx->notepad[0][at] = 'x';
        ctx->settings.work_changed = 1;
        history.observe(*ctx, true, ms);
    };
    // Gaps of 200 and 600 ms join these three into one step, so the 600 ms gap must stay below
    // kTypingPauseMs.
    type(0, 100);
    type(1, 300);
    type(2, 900);
    const std::vector<uint8_t> run = saved_bytes(*ctx);
    // A gap of exactly kTypingPauseMs starts a new step, so a gap equal to the pause counts as a
    // pause. Steps: the run, 'x' at 3, then 'x' at 4 after the cursor key: three.
    type(3, 900 + kTypingPauseMs);  // after a pause
    history.observe(*ctx);          // a cursor key: no change, ends the run
    type(4, 900 + kTypingPauseMs + 10);
    EXPECT_EQ(history.undo_steps(), 3u);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    // Two undos take back the last two steps and leave the three-character run.
    EXPECT_EQ(saved_bytes(*ctx), run);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_EQ(saved_bytes(*ctx), start);
}

TEST_F(UndoHistoryTest, PlaybackOfTheRestoredPatternGoesOnFromItsPosition) {
    // Pattern 0 plays at division 6: its notes before 6 are played.
    Pattern& pattern = ctx->patterns[0];
    // A 4/4 meter with four divisions per beat; the division ticks are recomputed to match before
    // notes go in.
    pattern.beats_per_measure = 4;
    pattern.divisions_per_beat = 4;
    recompute_division_ticks(ctx->settings, pattern);
    release_pattern_notes(*ctx, 0);
    for (int d : {0, 2, 4, 6, 8, 10}) ASSERT_TRUE(insert_note(*ctx, 0, 1, d, 1, 5, false));
    history.observe(*ctx);
    // Fakes a playback at division 6: the notes at 0, 2 and 4 are done, and the cursor is walked
    // three links from the list head to the note at 6.
    ctx->rt.playing = 1;
    ctx->play.play_pattern = 0;
    ctx->play.division = 6;
    ctx->play.notes_done = 3;
    ctx->play.note_cursor = pattern.notes;
    for (int i = 0; i < 3; ++i) ctx->play.note_cursor = ctx->store.pool[ctx->play.note_cursor].next;
    bool stopped = false;
    // The hook only records whether a restore stopped the playback.
    ctx->hooks.stop_playback = [&](Context&) { stopped = true; };

    ASSERT_TRUE(insert_note(*ctx, 0, 2, 1, 1, 5, false));  // one more before the position
    history.observe(*ctx);
    // After the undo the pattern again has three notes before division 6, so notes_done goes back
    // to 3 while the cursor still points at the note starting at 6; after redo the note at 1
    // counts too, giving 4.
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(ctx->play.notes_done, 3);
    ASSERT_NE(ctx->play.note_cursor, kNoNote);
    EXPECT_EQ(ctx->store.pool[ctx->play.note_cursor].start, 6);
    ASSERT_EQ(history.redo(*ctx), UndoResult::done);
    EXPECT_EQ(ctx->play.notes_done, 4);
    EXPECT_EQ(ctx->store.pool[ctx->play.note_cursor].start, 6);

    // A meter the playback cannot follow stops it first.
    pattern::change_meter(*ctx, 0, 3, 4);
    history.observe(*ctx);
    ASSERT_EQ(history.undo(*ctx), UndoResult::done);
    EXPECT_TRUE(stopped);
}

TEST_F(UndoHistoryTest, ARestoreTheStoreCannotHoldIsRefusedWithNothingChanged) {
    // A snapshot with one note more than the document has now, and a store
    // whose free records are all taken.
    draw_note(*ctx);
    // The snapshot holds the drawn note; deleting it afterwards leaves the document one note short
    // of the snapshot.
    const DocumentSnapshot big = take_snapshot(*ctx);
    delete_note(*ctx, 7, find_note_at(*ctx, 7, 3, 5));
    // Takes free records until none is left, so the store cannot supply the one extra note the
    // restore needs.
    while (take_note(*ctx) != kNoNote) {
    }
    int shown = 0;
    // Records which message the refusal shows and returns false.
    ctx->hooks.show_message = [&](Context&, int n) {
        shown = n;
        return false;
    };
    const std::vector<uint8_t> before = saved_bytes(*ctx);
    EXPECT_EQ(restore_snapshot(*ctx, big), UndoResult::refused);
    EXPECT_EQ(shown, 1);
    // A refused restore must leave every byte as it was.
    EXPECT_EQ(saved_bytes(*ctx), before);
}

TEST_F(UndoHistoryTest, TenThousandActionsStayInsideTheBounds) {
    for (int i = 0; i < 10000; ++i) {
        // Cycles through all patterns; every third action deletes the first note of a pattern that
        // has one, the rest insert notes at varied lines, starts and a last argument from 0 to 9.
        const int p = i % kPatternCount;
        if (ctx->patterns[p].note_count > 0 && i % 3 == 0)
            delete_note(*ctx, p, 0);
        else
            insert_note(*ctx, p, i % kLineCount, i % 16, 1, i % 10, false);
        ctx->settings.work_changed = 1;
        history.observe(*ctx);
        // Undo and redo steps together never exceed kUndoMaxSteps, and the held bytes never exceed
        // kUndoMaxBytes, after any observe.
        ASSERT_LE(history.undo_steps() + history.redo_steps(), kUndoMaxSteps);
        ASSERT_LE(history.held_bytes(), kUndoMaxBytes);
    }
    // Ten thousand changes fill the history, so the step count ends at the bound exactly.
    EXPECT_EQ(history.undo_steps(), kUndoMaxSteps);
    // A small byte bound drops the oldest steps first.
    UndoHistory small(kUndoMaxSteps, 3 * saved_bytes(*ctx).size());
    for (int i = 0; i < 10; ++i) {
        draw_note(*ctx);
        small.observe(*ctx);
        delete_note(*ctx, 7, find_note_at(*ctx, 7, 3, 5));
        small.observe(*ctx);
        ASSERT_LE(small.held_bytes(), 3 * saved_bytes(*ctx).size());
    }
    EXPECT_GE(small.undo_steps(), 1u);
}

}  // namespace
}  // namespace kadenzo
