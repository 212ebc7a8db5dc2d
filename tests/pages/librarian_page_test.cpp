// The librarian driven by scripted mouse and keys: viewing another document
// and dragging its patterns in, the drags that copy nothing, renaming in
// place, held arrows and the track, auditioning, the tempo number, a viewed
// file that cannot be read any more, and the keys that change page.
#include <gtest/gtest.h>

#include <filesystem>

#include "../files/document_sample.h"
#include "formats/document_file.h"
#include "pages_test_util.h"

namespace kadenzo::pages::test {
namespace {

namespace fs = std::filesystem;

// Points inside the rows of the lists.
std::string view_name(int row) { return at(500, 300 - 13 * row); }
std::string doc_name(int row) { return at(200, 300 - 13 * row); }
std::string doc_number(int row) { return at(86, 300 - 13 * row); }
std::string drag(const std::string& a, const std::string& b) { return "drag " + a + " " + b + "\n"; }

class LibrarianTest : public PagesTest {
protected:
    LibrarianTest() {
        source = kadenzo::test::make_context();
        kadenzo::test::fill_document(*source);
        source->patterns[4].name.fill('\0');  // a slot with nothing to copy
        save_source("v.kdz");
        // A held arrow moves one row and then waits, unless a test says otherwise.
        librarian = std::make_unique<LibrarianPage>(*tk, *pb, services);
        librarian->repeat_pause_ms = 60'000;
    }
    void save_source(const std::string& name) {
        const std::string path = (dir_.path() / name).string();
        kadenzo::test::set_name(source->settings.file_name, path.c_str());
        ASSERT_EQ(k_save_file(*source), 0);
        kadenzo::test::set_name(ctx->settings.view_file_name, path.c_str());
    }
    // Alt-V with the viewed file's name already in the field.
    static std::string view() { return "key Alt-V\nkey Enter\n"; }

    std::unique_ptr<Context> source;
};

TEST_F(LibrarianTest, DraggingAViewedPatternOntoADocumentPatternCopiesItIn) {
    run_librarian(view() + drag(view_name(2), doc_name(9)));
    EXPECT_EQ(kadenzo::test::name_of(ctx->vname[2]), "Groove 2");
    EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[9].name), "Groove 2");
    EXPECT_EQ(kadenzo::test::notes_of(*ctx, 9), kadenzo::test::notes_of(*source, 2));
    // The lengths of its divisions follow this document's timebase.
    Pattern expected = source->patterns[2];
    recompute_division_ticks(ctx->settings, expected);
    EXPECT_EQ(ctx->patterns[9].division_ticks, expected.division_ticks);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[8].name), "Pattern 9");
}

TEST_F(LibrarianTest, DragsThatCopyNothing) {
    struct Case {
        const char* what;
        std::string from, to;
    };
    // A press on an empty slot is no drag: its release is a click on the
    // name under the pointer, which opens that name for typing (and keeps it).
    const Case cases[] = {
        {"from an empty viewed slot", view_name(4), doc_name(1)},
        {"released on the viewed list", view_name(2), view_name(1)},
        {"released on a number", view_name(2), doc_number(1)},
        {"released on the menu bar", view_name(2), at(200, 338)},
        {"released between the lists", view_name(2), at(350, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx->settings.work_changed = 0;
        run_librarian(view() + drag(c.from, c.to));
        for (int p = 0; p < kPatternCount; ++p) ASSERT_EQ(kadenzo::test::name_of(ctx->patterns[p].name), "Pattern " + std::to_string(p + 1));
        for (int p = 0; p < kPatternCount; ++p) ASSERT_EQ(ctx->patterns[p].note_count, 0);
    }
}

TEST_F(LibrarianTest, ThePageStartsWithAnEmptyViewedListAndBothListsAtTheTop) {
    run_librarian(view() + "press 321 15\nwait 400\nrelease 321 15\n");
    EXPECT_GT(librarian->first(kDocumentList), 0);
    run_librarian("");
    EXPECT_EQ(librarian->first(kDocumentList), 0);
    for (const auto& name : ctx->vname) EXPECT_EQ(name[0], '\0');
}

TEST_F(LibrarianTest, NamesAreRenamedInPlaceAndAnEmptyEntryKeepsTheOld) {
    run_librarian("click " + doc_name(0) + "\nkey Delete\ntype \"Intro\"\nkey Enter\n" +
                  "click " + doc_name(1) + "\nkey Delete\nkey Enter\n");
    EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[0].name), "Intro");
    EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[1].name), "Pattern 2");
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST_F(LibrarianTest, AHeldArrowScrollsOneRowPausesThenScrollsToTheEnd) {
    // Within the pause: one row.
    run_librarian("press 321 15\nwait 300\nrelease 321 15\n");
    EXPECT_EQ(librarian->first(kDocumentList), 1);
    // Held on: row after row until patterns 28..50 show, then nothing more.
    librarian->repeat_pause_ms = 250;
    run_librarian("press 321 15\nwait 3000\nrelease 321 15\n");
    EXPECT_EQ(librarian->first(kDocumentList), kLibraryLastFirst);
    EXPECT_EQ(librarian->first(kViewedList), 0);
    // What the scrolls drew is what a full redraw draws.
    std::vector<int> scrolled, redrawn;
    const gfx::Rect picture = list_picture(kDocumentList);
    for (int y = picture.y1; y <= picture.y2; ++y)
        for (int x = picture.x1; x <= picture.x2; ++x) scrolled.push_back(pixel(x, y));
    const gfx::Rect screen = gfx::full_screen();
    librarian->redraw(&screen, 0);
    for (int y = picture.y1; y <= picture.y2; ++y)
        for (int x = picture.x1; x <= picture.x2; ++x) redrawn.push_back(pixel(x, y));
    EXPECT_EQ(scrolled, redrawn);
}

TEST_F(LibrarianTest, APressReleasedOnATrackMovesTwentyTwoRows) {
    run_librarian(view() + "click 636 100\n");  // below the thumb of the viewed list
    EXPECT_EQ(librarian->first(kViewedList), 22);
    EXPECT_EQ(librarian->first(kDocumentList), 0);
    run_librarian("click 321 100\nclick 321 30\nclick 321 250\n");  // down, down (clamped), up
    EXPECT_EQ(librarian->first(kDocumentList), 5);
}

TEST_F(LibrarianTest, ANumberClickAuditionsThePatternOnce) {
    ASSERT_TRUE(insert_note(*ctx, 2, 0, 0, 1, 9, false));
    ctx->patterns[2].lines[0].key = 40;
    sent_notes();
    run_librarian("click " + doc_number(2) + "\n");
    const auto notes = sent_notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0][1], 40);
    EXPECT_GT(notes[0][2], 0);
    EXPECT_EQ(ctx->rt.playing, 0);
}

TEST_F(LibrarianTest, TheTempoNumberIsTypedAndClamped) {
    const TimebaseRow& row = kTimebases[ctx->settings.timebase_index];
    run_librarian("click 690 165\ntype \"99\"\nkey Enter\n");
    EXPECT_EQ(ctx->settings.tempo, 99);
    run_librarian("click 690 165\ntype \"999\"\nkey Enter\n");
    EXPECT_EQ(ctx->settings.tempo, row.highest_tempo);
    run_librarian("drag 690 26 690 154\n");
    EXPECT_EQ(ctx->settings.tempo, row.highest_tempo);
    run_librarian("drag 690 154 690 26\n");
    EXPECT_EQ(ctx->settings.tempo, row.lowest_tempo);
}

TEST_F(LibrarianTest, AViewedFileThatCannotBeReadEmptiesTheListWithMessageThree) {
    // Pattern 13 of the file gets a note on line 21: listed, but not copied.
    std::vector<uint8_t> bytes = kadenzo::test::read_bytes((dir_.path() / "v.kdz").string());
    size_t at = 169;
    for (int q = 0; q < 12; ++q) at += 570 + 4 * (q % 5 + 1);
    bytes[at + 570] = 20;
    kadenzo::test::write_bytes((dir_.path() / "v.kdz").string(), bytes);
    run_librarian(view() + "press 636 15\nwait 30\nrelease 636 15\n" + drag(view_name(11), doc_name(0)) + "key Enter\n");
    EXPECT_EQ(messages, std::vector<int>{3});
    for (const auto& name : ctx->vname) EXPECT_EQ(name[0], '\0');
    EXPECT_EQ(kadenzo::test::name_of(ctx->patterns[0].name), "Pattern 1");
}

TEST_F(LibrarianTest, AltKeysChangePageButAltF3StaysHere) {
    struct Case {
        const char* key;
        int page;
    };
    const Case cases[] = {{"Alt-F1", 0}, {"Alt-F2", 1}, {"Alt-F3", -1}, {"Alt-F4", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run_librarian(std::string("key ") + c.key + "\n"), c.page);
    }
    EXPECT_EQ(ctx->settings.current_page, page_value(PageId::librarian));
}

}  // namespace
}  // namespace kadenzo::pages::test
