// Where the bar, its titles, the pull-downs and their entries lie: titles
// 8 x length + 32 wide from x = 4, entries 15 high under the bar, one pixel
// inside their pull-down, and a pull-down that would pass the right edge
// moved left to end at x = 719.
#include <array>
#include <string>
#include <string_view>

#include "menu_test_util.h"
#include "shell/menu_ids.h"
#include "shell/menu_tables.h"

namespace kadenzo::ui {
namespace {

using MenuGeometry = test::MenuTest;

TEST_F(MenuGeometry, TitlesFollowEachOtherFromTheLeftOfTheBar) {
    ctx->settings.current_page = 0;
    mbar_build(*tk);
    const MenuBar& mb = tk->mbar;
    // Files, Page, Edit, Settings, Options, Display.
    const std::array<gfx::Rect, 6> expected{
        gfx::Rect(4, 330, 76, 345),   gfx::Rect(76, 330, 140, 345),  gfx::Rect(140, 330, 204, 345),
        gfx::Rect(204, 330, 300, 345), gfx::Rect(300, 330, 388, 345), gfx::Rect(388, 330, 476, 345)};
    ASSERT_EQ(mb.count, 6);
    for (int m = 0; m < 6; ++m) EXPECT_EQ(mb.br[m], expected[m]) << "title " << m;
    EXPECT_EQ(mb.bar, gfx::Rect(4, 330, 476, 345));
    // A shared edge belongs to the title on its left; above the bar is no title.
    EXPECT_EQ(menu_title_at(mb, 76, 337), 0);
    EXPECT_EQ(menu_title_at(mb, 77, 337), 1);
    EXPECT_EQ(menu_title_at(mb, 476, 345), 5);
    EXPECT_EQ(menu_title_at(mb, 477, 337), -1);
    EXPECT_EQ(menu_title_at(mb, 100, 346), -1);
    EXPECT_EQ(menu_title_at(mb, 100, 329), -1);
}

TEST_F(MenuGeometry, EntriesStackDownFromTheBarOnePixelInsideThePullDown) {
    ctx->settings.current_page = 0;
    mbar_build(*tk);
    const MenuBar& mb = tk->mbar;
    // Options: 10 entries, the longest label 29 characters, so 30 wide.
    const int m = pattern_menu::kOptions;
    EXPECT_EQ(mb.menu[m].width, 30);
    const gfx::Rect drop = menu_drop_rect(mb, m);
    EXPECT_EQ(drop, gfx::Rect(300, 171, 300 + 8 * 30 + 24, 329));
    EXPECT_EQ(mb.menu[m].br[0], gfx::Rect(301, 310, 563, 325));
    EXPECT_EQ(mb.menu[m].br[9], gfx::Rect(301, 175, 563, 190));
    // Neighbouring entries share a row; the upper one takes it.
    EXPECT_EQ(menu_entry_at(mb, m, 400, 310), 0);
    EXPECT_EQ(menu_entry_at(mb, m, 400, 309), 1);
    EXPECT_EQ(menu_entry_at(mb, m, 300, 300), -1);  // on the pull-down's frame
    EXPECT_EQ(menu_entry_at(mb, m, 400, 174), -1);  // under the last entry
}

TEST_F(MenuGeometry, APullDownPassingTheRightEdgeEndsAtX719) {
    // Six titles of 11 characters: the last starts at x = 604.
    const std::array<int, 6> counts{1, 1, 1, 1, 1, 3};
    const std::array<std::string_view, 6> titles{"Aaaaaaaaaaa", "Bbbbbbbbbbb", "Ccccccccccc",
                                                 "Ddddddddddd", "Eeeeeeeeeee", "Fffffffffff"};
    mbar_create(*tk, 6, counts, titles);
    const MenuBar& mb = tk->mbar;
    ASSERT_EQ(mb.br[5], gfx::Rect(604, 330, 724, 345));
    mbar_item(*tk, 5, 0, "Short", MENU_ACTION);
    // 8 x 6 + 24 = 72 wide: fits without moving.
    EXPECT_EQ(menu_drop_rect(mb, 5), gfx::Rect(604, 276, 676, 329));
    mbar_item(*tk, 5, 1, std::string(19, 'x'), MENU_ACTION);
    mbar_item(*tk, 5, 2, "", MENU_SEPARATOR);
    // 8 x 20 + 24 = 184 wide: would end at 788, so it is moved left by 69.
    EXPECT_EQ(menu_drop_rect(mb, 5), gfx::Rect(535, 276, 719, 329));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(mb.menu[5].br[j].x1, 536) << j;
        EXPECT_EQ(mb.menu[5].br[j].x2, 718) << j;
    }
    // A shorter label later does not narrow the menu.
    mbar_item(*tk, 5, 0, "S", MENU_ACTION);
    EXPECT_EQ(mb.menu[5].width, 20);
}

TEST_F(MenuGeometry, TitlesLongerThanElevenCharactersAreCut) {
    const std::array<int, 1> counts{0};
    const std::array<std::string_view, 1> titles{"Twelve chars"};
    mbar_create(*tk, 1, counts, titles);
    EXPECT_EQ(std::string(tk->mbar.titles[0].data()), "Twelve char");
    EXPECT_EQ(tk->mbar.br[0], gfx::Rect(4, 330, 4 + 8 * 11 + 32, 345));
}

TEST_F(MenuGeometry, FlipTogglesOnlyTheGivenBits) {
    ctx->settings.current_page = 3;
    mbar_build(*tk);
    MenuBar& mb = tk->mbar;
    mbar_flip(mb, notepad_menu::kFiles, notepad_menu::files::kQuit, MENU_CHECKED);
    EXPECT_EQ(mb.menu[0].status[2], MENU_ACTION | MENU_CHECKED);
    EXPECT_TRUE(mb.checked(notepad_menu::kFiles, notepad_menu::files::kQuit));
    mbar_flip(mb, notepad_menu::kFiles, notepad_menu::files::kQuit, MENU_CHECKED | MENU_ENABLED);
    EXPECT_EQ(mb.menu[0].status[2], 0);
    mbar_flip(mb, 2, 0, MENU_CHECKED);   // no such menu: nothing happens
    mbar_flip(mb, 0, 3, MENU_CHECKED);   // no such entry
    mbar_free(mb);
    EXPECT_EQ(mb.count, 0);
    mbar_flip(mb, 0, 0, MENU_CHECKED);
}

TEST_F(MenuGeometry, AMisusedBarIsAProgramFlaw) {
    const std::array<int, 8> counts{};
    const std::array<std::string_view, 8> titles{};
    testing::internal::CaptureStdout();
    EXPECT_THROW(mbar_create(*tk, 8, counts, titles), test::ExitCalled);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL Error: Program Flaw: mbar_create()\n");
    ctx->in_fatal = false;
    show_page_bar(3);
    testing::internal::CaptureStdout();
    EXPECT_THROW(mbar_item(*tk, 0, 3, "x", MENU_ACTION), test::ExitCalled);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATAL Error: Program Flaw: mbar_item()\n");
}

}  // namespace
}  // namespace kadenzo::ui
