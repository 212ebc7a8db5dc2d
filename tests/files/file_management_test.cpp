// Deleting and renaming files through the two dialogs on the headless
// platform: the confirmation and its answers, "Can't" for a taken or
// unsafe name, the file mask field, and that nothing but the
// picked file is ever touched.
#include "dialogs/files/file_management.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "files_test_util.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/script.h"
#include "shell/find_font.h"
#include "toolkit/input.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

// The selector sits at (180, 263): a point inside row i of its list.
std::string row(int i) { return std::to_string(300) + " " + std::to_string(250 - 12 * i + 5); }
const std::string kSpecField = "480 271";

class FileManagementTest : public ::testing::Test {
protected:
    FileManagementTest() {
        Hooks hooks;
        hooks.exit_program = [](int code) { throw test::ExitCalled{code}; };
        ctx = std::make_unique<Context>(hooks);
        EXPECT_EQ(ui::find_font(ctx->search_path, "qav001a.fnt", font), 1);
        dir.emplace();
        tk = std::make_unique<ui::ProgramToolkit>(*ctx, kit, platform);
        tk->ui_font = &font;
        ui::toolkit_start(*tk);
        for (int page = 0; page < kPageCount; ++page) tk->page_redraw[page] = [](const gfx::Rect*, int) {};
    }
    void put(const std::string& name, const std::string& text) { test::write_bytes(name, {text.begin(), text.end()}); }
    std::string content(const std::string& name) {
        const auto bytes = test::read_bytes(name);
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<std::string> names() {
        std::vector<std::string> out = dir->entries();
        std::sort(out.begin(), out.end());
        return out;
    }
    template <class Dialog>
    void run(Dialog dialog, const std::string& steps) {
        platform::ScriptParse parsed = platform::parse_script("move 700 20\n" + steps + "wait 20\n", "test");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();
        EXPECT_EQ(dialog(*tk), 0);
    }
    void run_delete(const std::string& steps) { run(delete_files_dialog, steps); }
    void run_rename(const std::string& steps) { run(rename_files_dialog, steps); }

    std::unique_ptr<Context> ctx;
    gfx::Font font;
    std::optional<test::ScratchDir> dir;
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    platform::HeadlessPlatform platform{720, 348};
    std::unique_ptr<ui::ProgramToolkit> tk;
};

TEST_F(FileManagementTest, TheConfirmationDeletesOnlyOnYes) {
    struct Case {
        const char* answer;
        bool deleted;
    };
    const Case cases[] = {
        {"key Enter\n", true},   // Enter means "Yes" here
        {"type \"y\"\n", true},
        {"type \"Y\"\n", true},
        {"click 400 187\n", true},  // "Yes"
        {"key Esc\n", false},
        {"type \"n\"\n", false},
        {"click 310 187\n", false},  // "No!"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        put("a.kdz", "first");
        put("b.kdz", "second");
        run_delete("click " + row(0) + "\n" + c.answer + "key Esc\n");
        EXPECT_EQ(fs::exists("a.kdz"), !c.deleted);
        EXPECT_EQ(content("b.kdz"), "second");
    }
}

TEST_F(FileManagementTest, TheDialogStaysOpenForOneFileAfterAnother) {
    put("a.kdz", "1");
    put("b.kdz", "2");
    put("c.kdz", "3");
    // After each delete the list is read again: row 0 is the next file.
    run_delete("click " + row(0) + "\nkey Enter\nclick " + row(0) + "\nkey Enter\nclick 360 130\n");
    EXPECT_EQ(names(), std::vector<std::string>{"c.kdz"});
}

TEST_F(FileManagementTest, AnEmptySpecificationKeepsTheOldOneAndEachOpeningStartsWithAll) {
    put("a.kdz", "1");
    put("b.txt", "2");
    put("c.txt", "3");
    // Delete empties the field before typing.
    run_delete("click " + kSpecField + "\nkey Delete\ntype \"*.txt\"\nkey Enter\nclick " + kSpecField +
               "\nkey Delete\nkey Enter\nclick " + row(0) + "\nkey Enter\nkey Esc\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.kdz", "c.txt"}));
    run_delete("click " + row(0) + "\nkey Enter\nkey Enter\n");
    EXPECT_EQ(names(), std::vector<std::string>{"c.txt"});
}

TEST_F(FileManagementTest, RenamingRefusesTakenAndUnsafeNamesWithCant) {
    struct Case {
        const char* typed;
        const char* result;  // the file's name afterwards
    };
    const Case cases[] = {
        {"c.kdz", "c.kdz"},
        {"b.kdz", "a.kdz"},   // taken: both files stay as they were
        {"../x.kdz", "a.kdz"},  // a path separator is refused
        {"..", "a.kdz"},
        {"", "a.kdz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const auto& name : dir->entries()) fs::remove(name);
        put("a.kdz", "first");
        put("b.kdz", "second");
        const std::string typing = *c.typed ? "type \"" + std::string(c.typed) + "\"\n" : "";
        run_rename("click " + row(0) + "\n" + typing + "key Enter\nkey Esc\nkey Esc\n");
        EXPECT_EQ(content(c.result), "first");
        EXPECT_EQ(content("b.kdz"), "second");
        EXPECT_EQ(dir->entries().size(), 2u);
        EXPECT_FALSE(fs::exists(fs::path(dir->path()).parent_path() / "x.kdz"));
    }
}

TEST_F(FileManagementTest, AfterCantAnotherNameIsTaken) {
    put("a.kdz", "first");
    put("b.kdz", "second");
    run_rename("click " + row(0) + "\ntype \"b.kdz\"\nkey Enter\ntype \"d.kdz\"\nclick 400 187\nkey Esc\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"b.kdz", "d.kdz"}));
    EXPECT_EQ(content("d.kdz"), "first");
}

// A name longer than the listing's column is shown cut, and picking its
// row deletes or renames the whole name; a new name may be as long as the
// program's name buffers hold (35 characters).
TEST_F(FileManagementTest, LongNamesAreDeletedAndRenamedWhole) {
    const std::string long_name = "a-groove-whose-name-is-far-longer-than-any-name-buffer.kdz";
    const std::string new_name = "groove-renamed-to-35-characters.kdz";
    ASSERT_EQ(new_name.size(), 35u);
    put(long_name, "groove");
    run_rename("click " + row(0) + "\ntype \"" + new_name + "\"\nkey Enter\nkey Esc\n");
    EXPECT_EQ(names(), std::vector<std::string>{new_name});
    EXPECT_EQ(content(new_name), "groove");
    fs::remove(new_name);
    put(long_name, "groove");
    run_delete("click " + row(0) + "\nkey Enter\nkey Esc\n");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(FileManagementTest, TheOperationsThemselvesTakePlainNamesOnly) {
    fs::create_directory("sub");
    put("sub/inner", "x");
    put("f", "y");
    EXPECT_FALSE(delete_file("sub"));
    EXPECT_FALSE(delete_file("sub/inner"));
    EXPECT_FALSE(delete_file(".."));
    EXPECT_FALSE(rename_file("sub/inner", "moved"));
    EXPECT_FALSE(rename_file("f", "sub/f"));
    EXPECT_FALSE(rename_file("f", "sub"));  // taken by the directory
    EXPECT_TRUE(fs::exists("sub/inner"));
    EXPECT_TRUE(rename_file("f", "g"));
    EXPECT_TRUE(delete_file("g"));
    EXPECT_EQ(names(), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace kadenzo
