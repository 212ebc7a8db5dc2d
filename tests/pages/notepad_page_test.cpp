// The notepad driven by scripted keys and clicks: typing lines, the cursor
// placed by a click, the keys that change page, and what the screen shows.
#include <gtest/gtest.h>

#include <cstring>

#include "pages/notepad/notepad_layout.h"
#include "toolkit/draw.h"
#include "pages_test_util.h"

namespace kadenzo::pages::test {
namespace {

std::string line(const Context& ctx, int l) { return std::string(ctx.notepad[l].data(), ::strnlen(ctx.notepad[l].data(), kNotepadLineSize)); }

class NotepadTest : public PagesTest {};

TEST_F(NotepadTest, TypedLinesGoIntoTheDocumentsText) {
    ctx->settings.work_changed = 0;
    run_notepad("type \"Verse: kick on 1\"\nkey Enter\ntype \"Chorus\"\nkey Home\ntype \"> \"\n");
    EXPECT_EQ(line(*ctx, 0), "Verse: kick on 1");
    EXPECT_EQ(line(*ctx, 1), "> Chorus");
    EXPECT_EQ(notepad->cursor(), (NoteCursor{1, 2}));
    EXPECT_EQ(ctx->settings.work_changed, 1);
    // The page starts again at the top.
    run_notepad("");
    EXPECT_EQ(notepad->cursor(), (NoteCursor{0, 0}));
}

TEST_F(NotepadTest, AClickPutsTheCursorOnTheCharacterUnderThePointer) {
    std::memcpy(ctx->notepad[2].data(), "abc def", 7);
    const int left = note_text_left(*tk);
    const int w = ui::text_width(*tk, "a");
    struct Case {
        int x, y;
        NoteCursor to;
    };
    const Case cases[] = {
        {left + 4 * w + 1, note_baseline(2) + 5, {2, 4}},
        {left + 1, note_baseline(2) + 11, {2, 0}},
        {left + 40 * w, note_baseline(2) + 1, {2, 7}},  // right of the text: its end
        {left - 2, note_baseline(2) + 1, {2, 7}},       // left of the first character: the end too
        {left + 2 * w, note_baseline(0) + 3, {0, 0}},   // an empty line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        run_notepad("click " + at(c.x, c.y) + "\n");
        EXPECT_EQ(notepad->cursor(), c.to);
    }
}

TEST_F(NotepadTest, AltKeysChangePageButAltF4StaysHere) {
    struct Case {
        const char* key;
        int page;
    };
    const Case cases[] = {{"Alt-F1", 0}, {"Alt-F2", 1}, {"Alt-F3", 2}, {"Alt-F4", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run_notepad(std::string("key ") + c.key + "\n"), c.page);
    }
}

TEST_F(NotepadTest, TheCursorIsAnInvertedCellThatFollowsTheText) {
    run_notepad("type \"ab\"\n");
    const gfx::Rect cell = cursor_cell(*tk, notepad->cursor());
    EXPECT_EQ(cell, cursor_cell(*tk, NoteCursor{0, 2}));
    // Inside the cell nothing is drawn but the cursor: all foreground.
    const int ink = kit.colour_index(ctx->settings.color_foreground);
    EXPECT_EQ(pixel(cell.x1 + 1, cell.y1 + 1), ink);
    EXPECT_EQ(pixel(cell.x2 - 1, cell.y2 - 1), ink);
    // Where it was, the background again.
    const gfx::Rect old = cursor_cell(*tk, NoteCursor{0, 0});
    EXPECT_NE(pixel(old.x2, old.y2), pixel(cell.x2 - 1, cell.y2 - 1));
}

}  // namespace
}  // namespace kadenzo::pages::test
