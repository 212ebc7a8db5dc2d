// The file selector on a real directory: what it lists and shows, scrolling
// by the arrows and the track, picking and confirming, changing directory,
// an unreadable directory, long names, and the two messages in the list.
#include "toolkit/fsel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fsel_test_util.h"
#include "toolkit/draw.h"
#include "toolkit/fsel_listing.h"

namespace kadenzo::ui::test {
namespace {

// n files "f00.kdz", "f01.kdz", ...
void make_files(int n) {
    for (int i = 0; i < n; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "f%02d.kdz", i);
        make_file(name);
    }
}

TEST_F(FselTest, OpenListsAndShowsTheDirectory) {
    make_files(3);
    std::filesystem::create_directory("sub");
    open_selector();
    EXPECT_EQ(names(), (std::vector<std::string>{"f00.kdz", "f01.kdz", "f02.kdz", ".", "..", "sub"}));
    EXPECT_TRUE(tk->fsel.allocated);
    EXPECT_EQ(tk->fsel.first_entry, 0);
    EXPECT_TRUE(list_is_as_redrawn());
    // Every row shows something; the rows past the end are empty.
    const FselGeometry g = geometry();
    for (int row = 0; row < 6; ++row) EXPECT_GT(count_of(g.row(row), 15), 0) << row;
    EXPECT_EQ(count_of(g.row(7), 15), 0);
}

TEST_F(FselTest, EightEntriesShowNoThumbAndDoNotScroll) {
    make_files(6);  // and "." and ".."
    open_selector();
    ASSERT_EQ(tk->fsel.count(), 8);
    EXPECT_TRUE(fsel_thumb(*tk).empty());
    EXPECT_TRUE(all_of(geometry().track.inside(), 0));
    const auto before = pixels();
    int confirm = 0;
    EXPECT_EQ(click(390, 152, confirm), -1);  // the down arrow
    EXPECT_EQ(tk->fsel.first_entry, 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(click(390, 200, confirm), -1);  // the track
    EXPECT_EQ(tk->fsel.first_entry, 0);
    EXPECT_EQ(pixels(), before);
}

TEST_F(FselTest, HoldingTheDownArrowStopsAtTheLastEight) {
    make_files(18);  // 20 entries
    open_selector();
    const gfx::Rect down = geometry().down;
    std::vector<uint8_t> arrow_before;
    for (int y = down.y1; y <= down.y2; ++y)
        for (int x = down.x1; x <= down.x2; ++x) arrow_before.push_back(static_cast<uint8_t>(at(x, y)));
    EXPECT_FALSE(fsel_thumb(*tk).empty());
    EXPECT_EQ(fsel_thumb(*tk).y2, geometry().track.y2 - 1);  // at the top
    tk->scroll_repeat_ms = 5;
    press_at(390, 152);
    script("wait 600\nrelease 390 152\n");
    int confirm = 0;
    EXPECT_EQ(fsel_mouse(*tk, confirm), -1);
    EXPECT_EQ(tk->fsel.first_entry, 12);
    EXPECT_EQ(fsel_thumb(*tk).y1, geometry().track.y1 + 1);  // at the bottom
    std::vector<uint8_t> arrow_after;
    for (int y = down.y1; y <= down.y2; ++y)
        for (int x = down.x1; x <= down.x2; ++x) arrow_after.push_back(static_cast<uint8_t>(at(x, y)));
    EXPECT_EQ(arrow_after, arrow_before);  // the highlight is gone
    // Scrolling a row at a time left the same picture as drawing the list anew.
    EXPECT_TRUE(list_is_as_redrawn());
}

TEST_F(FselTest, TheUpArrowAndTheTrackMoveTheList) {
    make_files(18);
    open_selector();
    tk->fsel.first_entry = 12;
    fsel_draw_rows(*tk);
    int confirm = 0;
    struct Step {
        int x, y, first_entry;
    };
    const Step steps[] = {
        {390, 242, 11},  // up arrow: one entry
        {390, 230, 4},   // track above the thumb: 7 up
        {390, 230, 0},   // ... kept at 0
        {390, 165, 7},   // below the thumb: 7 down
        {390, 165, 12},  // ... kept at the last 8
        {390, 242, 11},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(click(s.x, s.y, confirm), -1);
        EXPECT_EQ(tk->fsel.first_entry, s.first_entry) << s.y;
        EXPECT_TRUE(list_is_as_redrawn()) << s.y;
    }
    EXPECT_EQ(confirm, 0);
}

TEST_F(FselTest, ASecondClickOnThePickedFileConfirmsIt) {
    make_files(3);
    open_selector();
    int confirm = 7;
    EXPECT_EQ(click_row(1, confirm), -1);
    EXPECT_EQ(confirm, 0);
    EXPECT_STREQ(name.data(), "f01.kdz");
    const auto shown = pixels();
    draw_field(*tk, field, "f01.kdz");
    EXPECT_EQ(pixels(), shown);  // the dialog's field shows the pick
    EXPECT_EQ(click_row(1, confirm), -1);
    EXPECT_EQ(confirm, 1);
    EXPECT_EQ(click_row(0, confirm), -1);
    EXPECT_EQ(confirm, 0);
    EXPECT_STREQ(name.data(), "f00.kdz");
    EXPECT_EQ(click_row(7, confirm), -1);  // past the end: nothing
    EXPECT_STREQ(name.data(), "f00.kdz");
    EXPECT_EQ(click(600, 50, confirm), 4);  // outside: the dialog's business
    EXPECT_EQ(confirm, 0);
}

TEST_F(FselTest, ADirectoryRowChangesDirectoryAndDotDotComesBack) {
    make_files(1);
    std::filesystem::create_directory("Alpha");
    make_file("Alpha/inner.kdz");
    open_selector();
    ASSERT_EQ(names()[3], "Alpha");
    int confirm = 0;
    EXPECT_EQ(click_row(3, confirm), -1);
    EXPECT_EQ(std::filesystem::current_path(), dir / "Alpha");
    EXPECT_EQ(names(), (std::vector<std::string>{"inner.kdz", ".", ".."}));
    EXPECT_TRUE(list_is_as_redrawn());
    EXPECT_EQ(click_row(2, confirm), -1);  // ".."
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_EQ(names()[3], "Alpha");
    EXPECT_EQ(tk->critical_error, 0);
    EXPECT_EQ(name[0], '\0');  // changing directory picks nothing
}

TEST_F(FselTest, AnUnreadableDirectoryKeepsThePreviousOneAndGivesStateTwo) {
    std::filesystem::create_directory("gone");
    open_selector();
    ASSERT_EQ(names(), (std::vector<std::string>{".", "..", "gone"}));
    std::filesystem::remove("gone");
    int confirm = 0;
    EXPECT_EQ(click_row(2, confirm), -1);
    EXPECT_EQ(tk->critical_error, 2);
    EXPECT_EQ(ctx->settings.critical_error, 2);  // the word the file dialogs test
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_EQ(names(), (std::vector<std::string>{".", ".."}));
}

TEST_F(FselTest, ADirectoryWithoutReadPermissionGivesStateTwo) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    std::filesystem::create_directory("locked");
    std::filesystem::permissions("locked", std::filesystem::perms::owner_exec);
    open_selector();
    int confirm = 0;
    EXPECT_EQ(click_row(2, confirm), -1);
    EXPECT_EQ(tk->critical_error, 2);
    EXPECT_EQ(std::filesystem::current_path(), dir);
    std::filesystem::permissions("locked", std::filesystem::perms::owner_all);
}

TEST_F(FselTest, LongNamesAreShownCutAndPickedWhole) {
    make_file("a_very_long_pattern_name.kdz");
    make_file("a_name_far_too_long_for_the_name_field.kdz");  // 42 characters
    open_selector();
    ASSERT_EQ(names()[1], "a_very_long_pattern_name.kdz");
    const FselGeometry g = geometry();
    // The name stays in its column, clear of the size.
    EXPECT_EQ(count_of(gfx::Rect(g.size_x - 8, g.row(1).y1, g.size_x - 1, g.row(1).y2), 15), 0);
    int confirm = 0;
    click_row(1, confirm);
    EXPECT_STREQ(name.data(), "a_very_long_pattern_name.kdz");
    click_row(0, confirm);  // does not fit the 36-byte buffer: refused, never cut
    EXPECT_STREQ(name.data(), "a_very_long_pattern_name.kdz");
    EXPECT_EQ(confirm, 0);
}

TEST_F(FselTest, AnEmptyListingSaysNoFilesFound) {
    std::filesystem::create_directory("dead");
    std::filesystem::current_path("dead");
    std::filesystem::remove(dir / "dead");  // the working directory has no entries left
    open_selector();
    EXPECT_EQ(tk->fsel.count(), 0);
    const auto shown = pixels();
    draw_label(*tk, geometry().list, "No files found.");
    EXPECT_EQ(pixels(), shown);
    EXPECT_TRUE(all_of(geometry().track.inside(), 0));
}

TEST_F(FselTest, MemoryShortageSaysOutOfMemory) {
    make_files(10);
    tk->fsel.max_entries = 5;
    open_selector();
    EXPECT_TRUE(tk->fsel.out_of_memory);
    EXPECT_FALSE(tk->fsel.allocated);
    EXPECT_EQ(tk->fsel.count(), 0);
    const auto shown = pixels();
    draw_label(*tk, geometry().list, "Out of memory.");
    EXPECT_EQ(pixels(), shown);
    EXPECT_TRUE(all_of(geometry().track.inside(), 0));
    int confirm = 0;
    EXPECT_EQ(click_row(0, confirm), -1);  // still usable: nothing to pick
    EXPECT_EQ(name[0], '\0');
}

TEST_F(FselTest, AddExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char* before;
        const char* after;
        bool fits;
    };
    const Case cases[] = {
        {"song", "song.kdz", true},
        {"song.x", "song.x", true},
        {"dir.d/song", "dir.d/song.kdz", true},
        {"12345678901234567890123456789012", "12345678901234567890123456789012", false},  // 32 + 4 > 35
        {"1234567890123456789012345678901", "1234567890123456789012345678901.kdz", true},
    };
    for (const Case& c : cases) {
        std::array<char, 36> n{};
        std::strcpy(n.data(), c.before);
        EXPECT_EQ(fsel_add_extension(*tk, n, ".kdz", &field), c.fits) << c.before;
        EXPECT_STREQ(n.data(), c.after);
    }
    const auto shown = pixels();
    draw_field(*tk, field, "1234567890123456789012345678901.kdz");
    EXPECT_EQ(pixels(), shown);
}

TEST_F(FselTest, FreeDropsTheListing) {
    make_files(2);
    open_selector();
    fsel_free(*tk);
    EXPECT_FALSE(tk->fsel.allocated);
    EXPECT_EQ(tk->fsel.count(), 0);
}

}  // namespace
}  // namespace kadenzo::ui::test
