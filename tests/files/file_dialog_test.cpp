// The file dialog driven through the headless platform: saving under typed
// names with the default extensions, the overwrite question, loading with
// its effects, the failure texts in the name field, messages 5 and 9, the
// file selector's second click and the dialog's buttons.
#include "dialogs/files/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "document_sample.h"
#include "model/redraw_flags.h"
#include "formats/document_file.h"
#include "files_test_util.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/png_file.h"
#include "platform/script.h"
#include "toolkit/draw.h"
#include "shell/find_font.h"
#include "toolkit/input.h"

namespace kadenzo {
namespace {

// The name field, in screen coordinates with y growing upward. field_in flips y to read picture
// rows.
const gfx::Rect kNameField(252, 136, 540, 151);

class FileDialogTest : public ::testing::Test {
protected:
    // exit_program throws, so any attempt to exit fails the test instead of ending the process.
    // show_message records the message number and returns false.
    FileDialogTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw test::ExitCalled{code}; };
        hooks.show_message = [this](Context&, int n) {
            messages.push_back(n);
            return false;
        };
        ctx = std::make_unique<Context>(hooks);
        // The fonts are in the run directory, the tests' first working directory.
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        // The scratch directory is made only after the font lookup, which relies on the first
        // working directory.
        dir.emplace();
        tk = std::make_unique<ui::ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        ui::toolkit_start(*tk);
        // Every page records its redraw flags in one list, so a test sees which redraws happened
        // and in what order.
        for (int page = 0; page < kPageCount; ++page)
            tk->page_redraw[page] = [this](const gfx::Rect*, int flags) { redraws.push_back(flags); };
    }
    // Runs the dialog over a script; the pointer starts clear of the dialog.
    int run(int kind, const std::string& steps) {
        // The script must parse before running. file_command then consumes the queued input until
        // the dialog ends and returns its result.
        platform::ScriptParse parsed = platform::parse_script("move 700 20\n" + steps, "test");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        return file_command(*tk, kind, services);
    }
    // The inside of the name field as a screenshot showed it.
    std::vector<uint32_t> field_in(const std::string& png) {
        platform::Picture picture;
        EXPECT_EQ(platform::read_png(png, picture), "");
        std::vector<uint32_t> out;
        const gfx::Rect r = kNameField.inside();
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                // A picture that could not be read has width 0, and the result then stays empty.
                if (picture.width == 0) return out;
                // The screen is 348 rows high, so screen row y is picture row 347 - y. Each pixel
                // is packed as 0xRRGGBB.
                const gfx::Rgb c = picture.at(x, 347 - y);
                out.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        return out;
    }
    // The name field showing text, drawn the way every field is.
    std::vector<uint32_t> field_showing(const std::string& text) {
        ui::draw_field(*tk, kNameField, text);
        // The emptied field takes keys: its cursor stands at the start.
        ui::draw_text_cursor(*tk, kNameField, kNameField.x1 + ui::text_width(*tk, " "), true);
        ui::present(*tk);
        EXPECT_EQ(platform.screenshot("reference.png"), "");
        return field_in("reference.png");
    }

    std::unique_ptr<Context> ctx;
    gfx::Font font;
    std::optional<test::ScratchDir> dir;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    std::unique_ptr<ui::ProgramToolkit> tk;
    FileDialogServices services;
    std::vector<int> messages;
    std::vector<int> redraws;
};

TEST_F(FileDialogTest, SavesUnderTheTypedNameWithTheKindsDefaultExtension) {
    struct Case {
        int kind;
        const char* typed;
        const char* file;  // null: refused, nothing written
    };
    const Case cases[] = {
        {FILE_SAVE_DOCUMENT, "song", "song.kdz"},
        {FILE_SAVE_DOCUMENT, "song.v2", "song.v2"},
        {FILE_SAVE_SCORE, "tune", "tune.scr"},
        {FILE_SAVE_SCORE, "tune.kdz", "tune.kdz"},
        {FILE_SAVE_NOTEPAD, "notes", "notes"},
        {FILE_SAVE_DOCUMENT, "a_name_of_thirty_three_characters", nullptr},  // ".kdz" would not fit
    };
    // Measure 1 gets a pattern, so score saves are not refused with message 5.
    ctx->score.pat[0] = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        (ctx->settings.*(c.kind == FILE_SAVE_DOCUMENT ? &Settings::file_name
                         : c.kind == FILE_SAVE_SCORE  ? &Settings::score_file_name
                                                      : &Settings::notepad_file_name))
            .fill('\0');
        ctx->settings.work_changed = 1;
        const int result = run(c.kind, "type \"" + std::string(c.typed) + "\"\nkey Enter\n");
        // Result 1 means saved and 0 means refused. A refused document save must leave
        // work_changed at 1.
        EXPECT_EQ(result, c.file ? 1 : 0);
        if (c.file) {
            EXPECT_TRUE(std::filesystem::is_regular_file(c.file));
        }
        if (c.kind == FILE_SAVE_DOCUMENT) {
            EXPECT_EQ(ctx->settings.work_changed, c.file ? 0 : 1);
        }
    }
    // The 33-character refusal ran last among the document cases and left the document name empty.
    EXPECT_EQ(test::name_of(ctx->settings.file_name), "");  // emptied by the refusal
    EXPECT_EQ(test::name_of(ctx->settings.score_file_name), "tune.kdz");
    // The score file has a fixed size of 4008 bytes.
    EXPECT_EQ(test::read_bytes("tune.scr").size(), 4008u);
    // The five accepted cases each wrote one file, and nothing else was created.
    EXPECT_EQ(dir->entries().size(), 5u);
}

TEST_F(FileDialogTest, AnExistingFileIsReplacedOnlyAfterYes) {
    test::write_bytes("song.kdz", {'o', 'l', 'd'});
    // "n" declines the overwrite and Esc leaves the dialog, so the three-byte file stays.
    EXPECT_EQ(run(FILE_SAVE_DOCUMENT, "type \"song\"\nkey Enter\ntype \"n\"\nkey Esc\n"), 0);
    EXPECT_EQ(test::read_bytes("song.kdz").size(), 3u);
    // The name is kept for the next time: Enter alone saves under it.
    EXPECT_EQ(test::name_of(ctx->settings.file_name), "song.kdz");
    // An uppercase "Y" also confirms. Even an unfilled document is well over 30000 bytes.
    EXPECT_EQ(run(FILE_SAVE_DOCUMENT, "key Enter\ntype \"Y\"\n"), 1);
    EXPECT_GT(test::read_bytes("song.kdz").size(), 30000u);
}

TEST_F(FileDialogTest, LoadingADocumentRecomputesTicksClearsWorkChangedAndRedrawsAll) {
    auto other = test::make_context();
    test::fill_document(*other);
    other->settings.color_foreground = 3;
    test::set_name(other->settings.file_name, "work.kdz");
    ASSERT_EQ(k_save_file(*other), 0);
    int reconfigured = 0;
    // Counts how often a load asks for the ports to be set up again. It must happen exactly once.
    services.reconfigure_ports = [&](Context&) { ++reconfigured; };
    ctx->settings.work_changed = 1;
    EXPECT_EQ(run(FILE_LOAD_DOCUMENT, "type \"work.kdz\"\nkey Enter\n"), 1);
    EXPECT_EQ(test::name_of(ctx->patterns[5].name), "Groove 5");
    EXPECT_EQ(ctx->settings.work_changed, 0);
    EXPECT_EQ(reconfigured, 1);
    // Exactly one redraw callback runs, with flags -1.
    EXPECT_EQ(redraws, std::vector<int>{-1});
    EXPECT_EQ(tk->color_foreground, 3);
    // Division lengths follow the loaded timebase (168 PPQN) and swing.
    Pattern expected = ctx->patterns[9];
    recompute_division_ticks(ctx->settings, expected);
    // Pattern 9 has a 2 x 2 meter and swing index 9. The first two divisions sum to 168 * 4 / 11,
    // which is 61 in integer division.
    EXPECT_EQ(ctx->patterns[9].division_ticks, expected.division_ticks);
    EXPECT_EQ(ctx->patterns[9].division_ticks[0] + ctx->patterns[9].division_ticks[1], 168 * 4 / 11);
}

TEST_F(FileDialogTest, FailuresShowTheirTextInTheEmptiedNameField) {
    std::filesystem::create_directory("dir.kdz");
    test::write_bytes("bad.kdz", {0x04, 0xB2, 0x33});
    struct Case {
        int kind;
        const char* typed;
        // A null kit_load gives "Can't read file." A return of -1 gives the same text. A positive
        // return is shown as the line number in error.
        std::function<int(Context&, int)> kit_load;
        const char* text;
    };
    const Case cases[] = {
        {FILE_LOAD_DOCUMENT, "missing.kdz", nullptr, "Can't read file."},
        {FILE_LOAD_DOCUMENT, "bad.kdz", nullptr, "Can't read file."},
        {FILE_LOAD_SCORE, "missing.scr", nullptr, "Can't read file."},
        {FILE_VIEW_PATTERNS, "bad.kdz", nullptr, "Can't read file."},
        {FILE_SAVE_DOCUMENT, "dir.kdz", nullptr, "Can't write to file"},
        {FILE_SAVE_NOTEPAD, "dir.kdz", nullptr, "Can't write to file"},
        {FILE_LOAD_KIT, "drums.kit", nullptr, "Can't read file."},
        {FILE_LOAD_KIT, "drums.kit", [](Context&, int) { return -1; }, "Can't read file."},
        {FILE_LOAD_KIT, "drums.kit", [](Context&, int) { return 4; }, "Error in Line 4. Didn't load."},
        {FILE_SELECT_MIDI, "song.mid", nullptr, "Can't read file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.text);
        services.kit_load = c.kit_load;
        ctx->settings.work_changed = 0;
        EXPECT_EQ(run(c.kind, "type \"" + std::string(c.typed) + "\"\nkey Enter\nshot field.png\nkey Esc\n"), 0);
        EXPECT_EQ(ctx->settings.work_changed, 0);
        const std::vector<uint32_t> shown = field_in("field.png");
        // The screenshot must match a reference field drawn with the text. It must also differ
        // from an empty field, so the check cannot pass when nothing is shown.
        EXPECT_EQ(shown, field_showing(c.text));
        EXPECT_NE(shown, field_showing(""));
    }
    // Failed loads and saves leave both stored names empty.
    EXPECT_EQ(test::name_of(ctx->settings.file_name), "");
    EXPECT_EQ(test::name_of(ctx->settings.kit_file_name), "");
}

TEST_F(FileDialogTest, AnEmptyFirstMeasureRefusesTheScoreSaveWithMessageFive) {
    ctx->score.pat[1] = 3;  // later measures do not count
    EXPECT_EQ(run(FILE_SAVE_SCORE, "type \"tune\"\nkey Enter\nkey Esc\n"), 0);
    EXPECT_EQ(messages, std::vector<int>{5});
    EXPECT_TRUE(dir->entries().empty());
}

TEST_F(FileDialogTest, ADirectoryThatCannotBeReadGivesMessageNineAndTheDialogGoesOn) {
    std::filesystem::create_directory("gone");
    const std::string row_2 = "250 231";  // the selector at (180, 263): ".", "..", "gone"
    // The directory goes once the dialog has listed it, before the click.
    ctx->hooks.poll_tick = [this](Context&) {
        // The directory is removed only after the listing shows three entries, so the listing
        // succeeds and entering the directory fails.
        if (tk->fsel.count() == 3 && std::filesystem::exists("gone")) std::filesystem::remove("gone");
    };
    EXPECT_EQ(run(FILE_LOAD_DOCUMENT, "click " + row_2 + "\nkey Esc\n"), 0);
    EXPECT_EQ(messages, std::vector<int>{9});
    // An unreadable directory raises message 9 but sets no critical error, and Esc still ends the
    // dialog normally.
    EXPECT_EQ(ctx->settings.critical_error, 0);
}

TEST_F(FileDialogTest, ASecondClickOnAFileConfirmsIt) {
    auto other = test::make_context();
    test::set_name(other->patterns[0].name, "Picked");
    test::set_name(other->settings.file_name, "a.kdz");
    ASSERT_EQ(k_save_file(*other), 0);
    // The first click on the row selects a.kdz and the second confirms it, loading without Enter.
    EXPECT_EQ(run(FILE_LOAD_DOCUMENT, "click 250 255\nclick 250 255\n"), 1);
    EXPECT_EQ(test::name_of(ctx->patterns[0].name), "Picked");
    EXPECT_EQ(test::name_of(ctx->settings.file_name), "a.kdz");
}

TEST_F(FileDialogTest, TheButtonsCancelAndAct) {
    auto other = test::make_context();
    test::fill_document(*other);
    test::set_name(other->settings.file_name, "lib.kdz");
    ASSERT_EQ(k_save_file(*other), 0);
    EXPECT_EQ(run(FILE_VIEW_PATTERNS, "type \"lib.kdz\"\nclick 314 97\n"), 0);  // "Cancel"
    // Cancel returns 0 and leaves the viewed names untouched.
    EXPECT_EQ(test::name_of(ctx->vname[3]), "");
    // No name is typed here; the click relies on the name left from the cancelled run.
    EXPECT_EQ(run(FILE_VIEW_PATTERNS, "click 406 97\n"), 1);                   // "View"
    EXPECT_EQ(test::name_of(ctx->vname[3]), "Groove 3");
    // The two runs produce two redraw entries in total: flags 0, then kRedrawViewedNames.
    EXPECT_EQ(redraws, (std::vector<int>{0, kRedrawViewedNames}));
    // An unknown kind returns 0.
    EXPECT_EQ(run(5, ""), 0);  // no such kind
}

TEST_F(FileDialogTest, AScoreLoadSetsWorkChangedAndRedrawsTheScorePage) {
    auto other = test::make_context();
    other->score.pat[0] = 4;
    test::set_name(other->settings.score_file_name, "s.scr");
    ASSERT_EQ(k_save_score(*other), 0);
    for (int page : {0, 1}) {
        redraws.clear();
        ctx->settings.current_page = static_cast<int16_t>(page);
        ctx->settings.work_changed = 0;
        EXPECT_EQ(run(FILE_LOAD_SCORE, "type \"s.scr\"\nkey Enter\n"), 1);
        // Empties the kept name so the second pass types into an empty field, as the first did.
        ctx->settings.score_file_name.fill('\0');
        EXPECT_EQ(ctx->settings.work_changed, 1);
        EXPECT_EQ(ctx->score.pat[0], 4);
        // A score load gives a full redraw (-1) only when the current page is 1. On page 0 it
        // gives flags 0.
        EXPECT_EQ(redraws, std::vector<int>{page == 1 ? -1 : 0});
    }
}

}  // namespace
}  // namespace kadenzo
