// Tracking a press on the menu bar with scripted moves and releases: what is
// chosen, toggles flipping before the page acts, the screen under a pull-down
// coming back exactly, playback stopped first, and how an open menu looks.
#include <string>
#include <vector>

#include "menu_test_util.h"
#include "platform/png_file.h"
#include "shell/menu_ids.h"
#include "shell/menu_track.h"

namespace kadenzo::ui {
namespace {

namespace P = pattern_menu;

// Centres of the pattern page's titles and a point inside entry j of a menu.
constexpr int kFilesX = 40, kPageX = 108, kEditX = 172, kSettingsX = 252, kOptionsX = 344;
constexpr int kTitleY = 337;
constexpr int entry_y(int j) { return 318 - 15 * j; }

std::string step(const char* verb, int x, int y) {
    return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

class MenuTrack : public test::MenuTest {
protected:
    // Fills the screen with a picture whose neighbouring pixels differ, so a
    // restore that is off by a pixel shows.
    void draw_busy_picture() {
        gfx::Framebuffer& fb = kit.framebuffer();
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                fb.set(x, y, static_cast<uint8_t>((x * 7 + y * 3 + (x / 5) * (y / 3)) & 15));
        fb.touch();
    }
};

struct ChoiceRow {
    std::string what;
    int press_x;
    std::string script;
    int menu, item;
};

TEST_F(MenuTrack, ReleaseChoosesTheHighlightedEntryOrTheTitleUnderThePointer) {
    const std::vector<ChoiceRow> rows = {
        {"an enabled entry", kFilesX, step("move", 100, entry_y(5)) + step("release", 100, entry_y(5)), P::kFiles,
         P::files::kSaveDocument},
        {"a separator", kFilesX, step("release", 100, entry_y(4)), -1, -1},
        {"a disabled entry (no interface: no input port)", kSettingsX, step("release", 300, entry_y(13)), -1, -1},
        {"the entry of the current page", kPageX, step("release", 150, entry_y(0)), -1, -1},
        {"another page", kPageX, step("release", 150, entry_y(1)), P::kPage, page_menu::kScorePage},
        {"released on another title", kFilesX, step("move", kEditX, kTitleY) + step("release", kEditX, kTitleY),
         P::kEdit, -1},
        {"released on its own title", kFilesX, step("release", kFilesX, kTitleY), P::kFiles, -1},
        {"released off the bar and menus", kFilesX, step("move", 100, entry_y(5)) + step("release", 600, 100), -1, -1},
        // x = 300 lies in the Edit menu's pull-down only, so it must have opened.
        {"dragged across to the next title", kFilesX,
         step("move", kEditX, kTitleY) + step("move", 300, entry_y(9)) + step("release", 300, entry_y(9)), P::kEdit,
         P::edit::kSortLines},
        {"dragged back to the first title", kEditX,
         step("move", kPageX, kTitleY) + step("move", kFilesX, kTitleY) + step("release", 30, entry_y(P::files::kDeleteFiles)), P::kFiles,
         P::files::kDeleteFiles},
        {"moved off the highlighted entry before release", kFilesX,
         step("move", 100, entry_y(0)) + step("move", 100, entry_y(1)) + step("release", 100, entry_y(4)), -1, -1},
        {"script ends with the button held: a release", kFilesX, step("move", 100, entry_y(P::files::kQuit)), P::kFiles,
         P::files::kQuit},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.what);
        show_page_bar(0);
        track(row.press_x, kTitleY, row.script);
        EXPECT_EQ(tk->mbar.chosen_menu, row.menu);
        EXPECT_EQ(tk->mbar.chosen_item, row.item);
    }
}

// A click on a title (press and release on it) leaves its menu open, as on
// any desktop: a click on an entry chooses it, Esc or a click elsewhere
// closes it, the arrow keys move the highlight and Enter chooses.
TEST_F(MenuTrack, AClickOnATitleKeepsItsMenuOpenUntilAChoiceOrEscape) {
    const std::string open = step("release", kFilesX, kTitleY);
    const std::vector<ChoiceRow> rows = {
        {"a click on an entry", kFilesX, open + step("click", 100, entry_y(5)), P::kFiles, P::files::kSaveDocument},
        {"a click on a disabled entry, then on an enabled one", kSettingsX,
         step("release", kSettingsX, kTitleY) + step("click", 300, entry_y(13)) + step("click", 300, entry_y(0)),
         P::kSettings, P::settings::kPatternMeter},
        {"Esc", kFilesX, open + "key Esc\n", P::kFiles, -1},
        {"a click elsewhere", kFilesX, open + step("click", 600, 100), -1, -1},
        {"a click on its title again", kFilesX, open + step("click", kFilesX, kTitleY), P::kFiles, -1},
        {"a click on another title, then an entry there", kFilesX,
         open + step("click", kEditX, kTitleY) + step("click", 300, entry_y(9)), P::kEdit, P::edit::kSortLines},
        {"Down twice, then Enter", kFilesX, open + "key Down\nkey Down\nkey Enter\n", P::kFiles,
         P::files::kLoadDrumKit},
        {"Up from the top wraps to the last entry", kFilesX, open + "key Up\nkey Enter\n", P::kFiles,
         P::files::kQuit},
        {"Right opens the next menu", kFilesX, open + "key Right\nkey Down\nkey Enter\n", P::kPage,
         page_menu::kScorePage},
        {"the pointer highlights where it moves", kFilesX, open + step("move", 100, entry_y(6)) + "key Enter\n",
         P::kFiles, P::files::kSaveDrumKit},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.what);
        show_page_bar(0);
        const std::vector<uint8_t> before = pixels();
        track(row.press_x, kTitleY, row.script);
        EXPECT_EQ(tk->mbar.chosen_menu, row.menu);
        EXPECT_EQ(tk->mbar.chosen_item, row.item);
        EXPECT_TRUE(pixels() == before) << "the menu was not closed cleanly";
    }
    // How it looks, kept for the eye: the Files menu open after a click.
    show_page_bar(0);
    kit.show_pointer();
    const std::string shot = testing::TempDir() + "menu_files_clicked_open.png";
    track(kFilesX, kTitleY, open + step("move", 160, entry_y(9)) + "shot " + shot + "\nkey Esc\n");
    EXPECT_TRUE(platform.script_errors().empty());
}

TEST_F(MenuTrack, APressOffTheTitlesOrWithoutAButtonOpensNothing) {
    show_page_bar(0);
    ctx->rt.playing = 1;
    int stops = 0;
    ctx->hooks.stop_playback = [&stops](Context&) { ++stops; };
    const std::vector<uint8_t> before = pixels();
    track(600, kTitleY, step("release", 600, kTitleY));  // right of the last title
    EXPECT_EQ(tk->mbar.chosen_menu, -1);
    tk->mbar.chosen_menu = 5;
    tk->mouse_x = kFilesX;
    tk->mouse_y = kTitleY;
    tk->mouse_buttons = 0;
    mbar_track(*tk);
    EXPECT_EQ(tk->mbar.chosen_menu, -1);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(pixels(), before);
}

TEST_F(MenuTrack, AToggleFlipsBeforeThePageActs) {
    show_page_bar(0);
    ASSERT_TRUE(tk->mbar.checked(P::kOptions, P::options::kAutoFill));  // auto fill is on at start-up
    track(kOptionsX, kTitleY, step("release", 400, entry_y(P::options::kAutoFill)));
    EXPECT_TRUE(tk->mbar.chose(P::kOptions, P::options::kAutoFill));
    EXPECT_FALSE(tk->mbar.checked(P::kOptions, P::options::kAutoFill));
    track(kOptionsX, kTitleY, step("release", 400, entry_y(P::options::kAutoFill)));
    EXPECT_TRUE(tk->mbar.checked(P::kOptions, P::options::kAutoFill));

    // A radio entry gets its mark; taking the old one away is the page's part.
    track(kOptionsX, kTitleY, step("release", 400, entry_y(P::options::kStartAtBeat)));
    EXPECT_TRUE(tk->mbar.chose(P::kOptions, P::options::kStartAtBeat));
    EXPECT_TRUE(tk->mbar.checked(P::kOptions, P::options::kStartAtBeat));
    EXPECT_TRUE(tk->mbar.checked(P::kOptions, P::options::kStartAtMeasure));

    // An action entry has no mark to flip.
    track(kOptionsX, kTitleY, step("release", 400, entry_y(P::options::kControlOptions)));
    EXPECT_TRUE(tk->mbar.chose(P::kOptions, P::options::kControlOptions));
    EXPECT_FALSE(tk->mbar.checked(P::kOptions, P::options::kControlOptions));
}

TEST_F(MenuTrack, TheScreenUnderThePullDownComesBackExactly) {
    draw_busy_picture();
    show_page_bar(0);
    const std::vector<uint8_t> before = pixels();
    int polls = 0;
    ctx->hooks.poll_tick = [&polls](Context&) { ++polls; };
    std::string path;
    for (int x : {kFilesX, kPageX, kEditX, kSettingsX, kOptionsX, 432, kFilesX})
        path += step("move", x, kTitleY) + step("move", x + 40, entry_y(0)) + step("move", x + 40, entry_y(2));
    track(kFilesX, kTitleY, path + step("release", 700, 20));
    EXPECT_EQ(tk->mbar.chosen_menu, -1);
    EXPECT_TRUE(pixels() == before) << "the picture changed";
    // The tick was polled while the menus were open: once a pass per input step
    // and around every drawing call (opening these seven pull-downs draws 87
    // entries), but a loop that spun instead of sleeping would poll thousands
    // of times.
    EXPECT_GT(polls, 22);
    EXPECT_LT(polls, 600);
}

TEST_F(MenuTrack, WithoutARoomyCopyThePageRedrawsThePullDown) {
    // 21 entries under a 60-character label: more than 65 535 bytes to keep.
    const std::vector<int> counts{21};
    const std::vector<std::string_view> titles{"Big"};
    draw_busy_picture();
    mbar_create(*tk, 1, counts, titles);
    for (int j = 0; j < 21; ++j) mbar_item(*tk, 0, j, j == 0 ? std::string(60, 'w') : "Entry", MENU_ACTION);
    mbar_draw(*tk);
    const std::vector<uint8_t> before = pixels();
    ASSERT_GT(kit.save_size(menu_drop_rect(tk->mbar, 0)), 65535u);

    std::vector<std::pair<gfx::Rect, int>> redraws;
    ctx->settings.current_page = 2;
    tk->page_redraw[2] = [&](const gfx::Rect* r, int flags) {
        ASSERT_NE(r, nullptr);
        redraws.emplace_back(*r, flags);
        // The page puts its own picture back.
        gfx::DeviceRect d = kit.to_device(*r);
        for (int y = d.y1; y <= d.y2; ++y)
            for (int x = d.x1; x <= d.x2; ++x) kit.framebuffer().set(x, y, before[y * 720 + x]);
    };
    track(20, kTitleY, step("move", 100, entry_y(3)) + step("release", 100, entry_y(3)));
    EXPECT_EQ(tk->mbar.chosen_menu, 0);
    EXPECT_EQ(tk->mbar.chosen_item, 3);
    ASSERT_EQ(redraws.size(), 1u);
    EXPECT_EQ(redraws[0].first, menu_drop_rect(tk->mbar, 0));
    EXPECT_EQ(redraws[0].second, 0);
    EXPECT_TRUE(pixels() == before) << "the title's highlight stayed";
}

TEST_F(MenuTrack, PlaybackStopsBeforeAnyMenuIsShown) {
    show_page_bar(0);
    const std::vector<uint8_t> before = pixels();
    ctx->rt.playing = 1;
    int stops = 0;
    bool screen_untouched = false;
    ctx->hooks.stop_playback = [&](Context& c) {
        ++stops;
        screen_untouched = pixels() == before;
        c.rt.playing = 0;
    };
    track(kFilesX, kTitleY, step("release", 600, 100));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(screen_untouched);
    track(kFilesX, kTitleY, step("release", 600, 100));  // stopped now: not again
    EXPECT_EQ(stops, 1);
}

// One open menu as the user sees it: marks, greyed entries, a highlight.
TEST_F(MenuTrack, AnOpenMenuShowsMarksGreyedEntriesAndTheHighlight) {
    show_page_bar(0);
    kit.show_pointer();
    const std::string shot = testing::TempDir() + "menu_options_open.png";
    const int x = 530;  // the pointer's arrow stays right of the labels
    track(kOptionsX, kTitleY, step("move", x, entry_y(5)) + "shot " + shot + "\n" + step("release", 600, 100));
    ASSERT_TRUE(platform.script_errors().empty());
    platform::Picture picture;
    ASSERT_EQ(platform::read_png(shot, picture), "");

    const Menu& options = tk->mbar.menu[P::kOptions];
    const auto ink = [&](int px, int py) { return picture.at(px, 347 - py).r == 0xFF; };
    const auto ink_in = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int py = y1; py <= y2; ++py)
            for (int px = x1; px <= x2; ++px) n += ink(px, py);
        return n;
    };
    // Check marks on "Start Play at Measure" and "Use Auto Fill", not on "...Beat".
    for (int j : {0, 4, 1}) {
        const gfx::Rect& r = options.br[j];
        EXPECT_EQ(ink_in(r.x1 + 4, r.y1 + 2, r.x1 + 11, r.y2 - 2) > 0, j != 1) << "entry " << j;
    }
    // Without an interface the recording and external-control entries are
    // greyed: their labels keep ink, but no two neighbouring pixels across.
    for (int j : {7, 8}) {
        const gfx::Rect& r = options.br[j];
        EXPECT_GT(ink_in(r.x1 + 16, r.y1 + 2, r.x1 + 16 + 8 * 16, r.y2 - 2), 20) << "entry " << j;
        int pairs = 0;
        for (int py = r.y1 + 2; py <= r.y2 - 2; ++py)
            for (int px = r.x1 + 2; px < r.x2 - 2; ++px) pairs += ink(px, py) && ink(px + 1, py);
        EXPECT_EQ(pairs, 0) << "entry " << j;
    }
    // The entry under the pointer is highlighted: its inside is inverted.
    EXPECT_TRUE(ink(options.br[5].x1 + 3, options.br[5].y1 + 2));
    EXPECT_FALSE(ink(options.br[4].x1 + 3, options.br[4].y1 + 2));
    // The title is highlighted while its menu is open.
    EXPECT_TRUE(ink(tk->mbar.br[P::kOptions].x1 + 2, kBarBottom + 2));
    EXPECT_FALSE(ink(tk->mbar.br[P::kEdit].x1 + 2, kBarBottom + 2));
}

}  // namespace
}  // namespace kadenzo::ui
