// The MIDI file save dialog driven through the headless platform: the layout
// chosen by click, Tab and Shift-Tab, the auto-fill switch, the save with the
// busy indicator, the overwrite question, message 5 for an empty score, and
// "Can't write to file." in the emptied name field.
#include "dialogs/files/smf_save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "formats/smf_data.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/png_file.h"
#include "platform/script.h"
#include "smf_test_util.h"
#include "toolkit/draw.h"
#include "shell/find_font.h"
#include "toolkit/input.h"

namespace kadenzo {
namespace {

// The name field's rectangle in the coordinates the dialog draws with; field_in reads and
// field_showing draws this same rectangle, so their pixels can be compared one for one.
const gfx::Rect kSmfNameField(106, 120, 394, 135);

// The centre of a layout's option button and of the auto-fill switch.
std::string layout_button(int layout) {
    // Layouts before kSmfFirstScoreLayout count down by 14 from 271, and the score layouts count
    // down by 14 from 165. Layout 0, for example, gives 271 and the point "468 267".
    const int top = layout < kSmfFirstScoreLayout ? 271 - 14 * layout : 165 - 14 * (layout - kSmfFirstScoreLayout);
    return "468 " + std::to_string(top - 4);
}
const std::string kAutoFillSwitch = "468 75";
const std::string kSave = "406 25";
const std::string kCancel = "314 25";

// Each test gets a fresh Context whose exit hook throws and whose message hook records. It also
// gets a toolkit on a 720 by 348 headless screen, and pattern 0 holding one note as the first
// measure of the score.
class SmfDialogTest : public ::testing::Test {
protected:
    SmfDialogTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw test::ExitCalled{code}; };
        // Each message number shown is recorded, so a test can compare the whole list with what it
        // expects.
        hooks.show_message = [this](Context&, int n) {
            messages.push_back(n);
            return false;
        };
        ctx = std::make_unique<Context>(hooks);
        // The test expects find_font to return 1 for this font; the toolkit takes it as its UI
        // font below.
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        // The scratch directory that header_format and the entries() checks read from.
        dir.emplace();
        tk = std::make_unique<ui::ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        ui::toolkit_start(*tk);
        // Every page's redraw request is recorded by its flags, so a test can check what the
        // dialog asks for when it closes.
        for (int page = 0; page < kPageCount; ++page)
            tk->page_redraw[page] = [this](const gfx::Rect*, int flags) { redraws.push_back(flags); };
        // A timer that ticks once as soon as it starts, so one step is drawn.
        tk->busy.timer.start = [this](std::function<void()> on_tick) {
            // Counting starts and stops lets each save check that the busy indicator was started
            // once and stopped again.
            ++timer_starts;
            on_tick();
            return true;
        };
        tk->busy.timer.stop = [this] { ++timer_stops; };
        ctx->score.pat[0] = 0;
        test::plain_pattern(*ctx, 0);
        EXPECT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    }
    int run(const std::string& steps) {
        platform::ScriptParse parsed = platform::parse_script("move 700 340\n" + steps, "test");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        // The script is loaded before the dialog runs, and the dialog takes its typed keys and
        // clicks as input. In these tests the result is 1 after a save and 0 after Esc or Cancel.
        platform.run_script(parsed.script);
        return smf_save_dialog(*tk);
    }
    // Returns the pixels inside the name field of a screenshot as 0xRRGGBB values, row by row. A
    // picture of zero width gives an empty list.
    std::vector<uint32_t> field_in(const std::string& png) {
        platform::Picture picture;
        EXPECT_EQ(platform::read_png(png, picture), "");
        std::vector<uint32_t> out;
        const gfx::Rect r = kSmfNameField.inside();
        for (int y = r.y1; y <= r.y2 && picture.width != 0; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                // The rectangle counts y up from the bottom of the 348-row screen, while the
                // picture counts rows down from the top, so y = 120 is row 227.
                const gfx::Rgb c = picture.at(x, 347 - y);
                out.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        return out;
    }
    // Draws the field as the dialog should leave it, with the given text and the cursor one
    // space's width in, and returns its pixels from a fresh screenshot.
    std::vector<uint32_t> field_showing(const std::string& text) {
        ui::draw_field(*tk, kSmfNameField, text);
        // The emptied field takes keys: its cursor stands at the start.
        ui::draw_text_cursor(*tk, kSmfNameField, kSmfNameField.x1 + ui::text_width(*tk, " "), true);
        ui::present(*tk);
        EXPECT_EQ(platform.screenshot("reference.png"), "");
        return field_in("reference.png");
    }
    int header_format(const std::string& file) {
        const auto lines = test::midicsv_lines(dir->file(file));
        int format = -1, tracks = 0, division = 0;
        // The first midicsv line reads "0,0,Header,format,tracks,division".
        if (!lines.empty()) std::sscanf(lines[0].c_str(), "0,0,Header,%d,%d,%d", &format, &tracks, &division);
        // Format 1 with 17 tracks gives 117. A missing or empty CSV leaves format at -1 and gives
        // -100.
        return format * 100 + tracks;
    }

    std::unique_ptr<Context> ctx;
    gfx::Font font;
    std::optional<test::ScratchDir> dir;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    std::unique_ptr<ui::ProgramToolkit> tk;
    std::vector<int> messages;
    std::vector<int> redraws;
    int timer_starts = 0;
    int timer_stops = 0;
};

TEST_F(SmfDialogTest, TheChosenLayoutIsWrittenUnderTheTypedNameAndKept) {
    // Each script types a name and picks a layout by click, Tab or Shift-Tab before saving; the
    // layout is checked both as stored and through the written header.
    const struct {
        const char* steps;
        const char* file;
        int layout;
        int format_and_tracks;
    } cases[] = {
        {"type \"a\"\nkey Enter\n", "a.mid", 6, 1},  // the default: the score as format 0
        {"type \"b\"\nkey Tab\nkey Tab\nkey Enter\n", "b.mid", 8, 102},
        {"type \"c\"\nkey Shift-Tab\nkey Enter\n", "c.mid", 7, 102},  // from 8
        {"type \"d.smf\"\nclick LAYOUT4\nclick SAVE\n", "d.smf", 4, 117},
        {"type \"e\"\nclick LAYOUT5\nkey Tab\nkey Tab\nkey Enter\n", "e.mid", 7, 102},
        {"type \"f\"\nclick LAYOUT0\nkey Shift-Tab\nkey Enter\n", "f.mid", 10, 117},  // wraps to 10
        {"type \"g\"\nclick LAYOUT5\nkey Enter\n", "g.mid", 5, 250},
    };
    // Only the first case starts from the default. Each later one starts from the layout the case
    // before kept, so case c starts from 8.
    ctx->settings.smf_layout = kSmfDefaultLayout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string steps = c.steps;
        for (int i = 0; i < kSmfLayoutCount; ++i) {
            const std::string token = "LAYOUT" + std::to_string(i);
            // Matching the newline after the token keeps LAYOUT1 from matching the start of
            // LAYOUT10.
            if (const size_t at = steps.find(token + "\n"); at != std::string::npos)
                steps.replace(at, token.size(), layout_button(i));
        }
        if (const size_t at = steps.find("SAVE"); at != std::string::npos) steps.replace(at, 4, kSave);
        // The name left by the previous case is cleared, so the typed text becomes the whole name.
        ctx->settings.midi_file_name.fill('\0');
        const int starts = timer_starts;
        EXPECT_EQ(run(steps), 1);
        EXPECT_EQ(ctx->settings.smf_layout, c.layout);
        EXPECT_EQ(test::name_of(ctx->settings.midi_file_name), c.file);
        EXPECT_EQ(header_format(c.file), c.format_and_tracks);
        // Every save starts the busy timer once and stops it before the dialog returns.
        EXPECT_EQ(timer_starts, starts + 1);
        EXPECT_EQ(timer_stops, timer_starts);
        EXPECT_FALSE(tk->busy.active);
    }
    EXPECT_EQ(redraws, std::vector<int>(std::size(cases), 0));  // each closed with a restore-only request
}

TEST_F(SmfDialogTest, TheSwitchTogglesAutoFillForTheWholeProgram) {
    ctx->settings.auto_fill_enabled = 1;
    // Esc closes without saving, yet the switch stays off: the click changes the setting at once.
    EXPECT_EQ(run("click " + kAutoFillSwitch + "\nkey Esc\n"), 0);
    EXPECT_EQ(ctx->settings.auto_fill_enabled, 0);
    // Two clicks bring it back to 0, and Cancel does not undo them.
    EXPECT_EQ(run("click " + kAutoFillSwitch + "\nclick " + kAutoFillSwitch + "\nclick " + kCancel + "\n"), 0);
    EXPECT_EQ(ctx->settings.auto_fill_enabled, 0);
    EXPECT_TRUE(dir->entries().empty());
}

TEST_F(SmfDialogTest, AnExistingFileIsReplacedOnlyAfterYes) {
    test::write_bytes("old.mid", {'o', 'l', 'd'});
    // Enter on a name that already exists asks first. The point 420 218 answers No!, and Esc then
    // closes the dialog.
    EXPECT_EQ(run("type \"old\"\nkey Enter\nclick 420 218\nkey Esc\n"), 0);  // "No!"
    EXPECT_EQ(test::read_bytes("old.mid").size(), 3u);
    // The name kept from the run before is saved with Enter alone, and 300 218 answers Yes.
    EXPECT_EQ(run("key Enter\nclick 300 218\n"), 1);  // "Yes", under the name kept
    // 1 is format 0 with a single track, written in place of the three old bytes.
    EXPECT_EQ(header_format("old.mid"), 1);
}

TEST_F(SmfDialogTest, AnEmptyScoreRefusesOnlyTheScoreLayouts) {
    // Only the first measure decides whether the score is empty.
    ctx->score.pat[0] = -1;
    ctx->score.pat[1] = 0;  // later measures do not count
    // Layout 9 is a score layout, so the save is refused with message 5 and the dialog stays open
    // until Esc.
    ctx->settings.smf_layout = 9;
    EXPECT_EQ(run("type \"s\"\nkey Enter\nkey Esc\n"), 0);
    EXPECT_EQ(messages, std::vector<int>{5});
    EXPECT_TRUE(dir->entries().empty());
    // The refusal comes before the busy indicator starts.
    EXPECT_EQ(timer_starts, 0);
    // The patterns need no score.
    EXPECT_EQ(run("click " + layout_button(3) + "\nkey Enter\n"), 1);
    EXPECT_EQ(header_format("s.mid") / 100, 1);
}

TEST_F(SmfDialogTest, AFailedWriteShowsItsTextInTheEmptiedNameFieldAndKeepsTheOldFile) {
    // A directory under the target name, and a path through a missing directory, both make the
    // write fail.
    std::filesystem::create_directory("taken.mid");
    test::write_bytes("taken.mid/inside", {'o', 'l', 'd'});
    for (const char* typed : {"nowhere/song", "taken.mid"}) {
        SCOPED_TRACE(typed);
        // The screenshot is taken while the dialog is still open after the failed Enter.
        EXPECT_EQ(run("type \"" + std::string(typed) + "\"\nkey Enter\nshot field.png\nkey Esc\n"), 0);
        EXPECT_EQ(field_in("field.png"), field_showing("Can't write to file."));
        EXPECT_EQ(test::name_of(ctx->settings.midi_file_name), "");
        EXPECT_FALSE(tk->busy.active);
    }
    EXPECT_EQ(test::read_bytes("taken.mid/inside").size(), 3u);
}

}  // namespace
}  // namespace kadenzo
