// The librarian and the notepad through the real program, headless: a
// pattern copied in from another document (either version) and the notepad
// text typed, both saved with the document and read back; files deleted and
// renamed from the Files menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../app/run_program.h"
#include "../files/document_sample.h"
#include "../files/version1_file.h"
#include "formats/document_file.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = KADENZO_BINARY;
const fs::path kRunDir = KADENZO_RUN_DIR;

// A version-1 document whose pattern 3 has notes of its own.
std::vector<uint8_t> version1_with_pattern_three() {
    std::vector<uint8_t> bytes = test::v1_document(2, 100);
    const size_t block0 = 112, block2 = block0 + 394 + 3 * 4 + 394;
    test::Bytes three;
    test::v1_block(three, "V1 Three", 3, 4, {{2, 1, 2, 5}, {7, 6, 1, 8}});
    bytes.erase(bytes.begin() + block2, bytes.begin() + block2 + 394);
    bytes.insert(bytes.begin() + block2, three.v.begin(), three.v.end());
    return bytes;
}

class PagesProgramTest : public ::testing::Test {
protected:
    PagesProgramTest() : dir(test::make_temp_dir()) {
        fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed");
        fs::copy_file(kRunDir / "defaults.kdz", dir / "song.kdz");
    }
    ~PagesProgramTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the program on song.kdz over a script.
    void run(const std::string& text) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << text;
        const test::ProgramRun r =
            test::run_program({kProgram, "--headless", "--script", path, "song.kdz"}, dir.string());
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    std::unique_ptr<Context> load(const std::string& name) {
        auto ctx = test::make_context();
        const ReadResult r = load_document(*ctx, (dir / name).string());
        EXPECT_TRUE(r.ok) << name << ": " << r.message;
        return ctx;
    }
    std::string shot(const std::string& name) { return "shot " + (dir / name).string() + "\n"; }

    fs::path dir;
};

TEST_F(PagesProgramTest, APatternCopiedInFromAnotherDocumentIsSavedWithIt) {
    auto other = test::make_context();
    test::fill_document(*other);
    test::set_name(other->settings.file_name, (dir / "other.kdz").string().c_str());
    ASSERT_EQ(k_save_file(*other), 0);
    test::write_bytes((dir / "old.kdz").string(), version1_with_pattern_three());

    for (const char* source : {"other.kdz", "old.kdz"}) {
        SCOPED_TRACE(source);
        // To the librarian, view the file, drag its pattern 3 onto slot 10,
        // save the document over itself.
        run("key Alt-F3\nwait 100\nkey Alt-V\ntype \"" + std::string(source) + "\"\nkey Enter\nwait 100\n" +
            "drag 500 274 200 183\nwait 100\n" + shot("librarian.png") +
            "key Alt-S\nkey Enter\ntype \"y\"\nwait 100\n");
        const auto saved = load("song.kdz");
        const auto viewed = load(source);
        const Pattern& got = saved->patterns[9];
        const Pattern& want = viewed->patterns[2];
        EXPECT_EQ(test::name_of(got.name), test::name_of(want.name));
        EXPECT_EQ(got.beats_per_measure, want.beats_per_measure);
        EXPECT_EQ(got.divisions_per_beat, want.divisions_per_beat);
        for (int i = 0; i < kLineCount; ++i) EXPECT_EQ(test::line_fields(got.lines[i]), test::line_fields(want.lines[i]));
        EXPECT_EQ(test::notes_of(*saved, 9), test::notes_of(*viewed, 2));
        EXPECT_FALSE(test::notes_of(*saved, 9).empty());
        // The slots around it keep the document's own patterns.
        auto original = test::make_context();
        ASSERT_TRUE(load_document(*original, (kRunDir / "defaults.kdz").string()).ok);
        EXPECT_EQ(test::name_of(saved->patterns[8].name), test::name_of(original->patterns[8].name));
        EXPECT_EQ(test::notes_of(*saved, 10), test::notes_of(*original, 10));
    }
    EXPECT_TRUE(fs::exists(dir / "librarian.png"));
}

TEST_F(PagesProgramTest, NotepadLinesAreSavedWithTheDocumentAndAsText) {
    // Clear the default document's text, type two lines, export them, go
    // back and save the document.
    run("key Alt-F4\nwait 100\nkey Alt-X\ntype \"Intro: 4 bars\"\nkey Enter\ntype \"Verse x2\"\n" + shot("notepad.png") +
        "key Alt-S\ntype \"notes.txt\"\nkey Enter\nwait 100\nkey Alt-F1\nwait 100\nkey Alt-S\nkey Enter\ntype \"y\"\n"
        "wait 100\n");
    const auto saved = load("song.kdz");
    EXPECT_EQ(test::name_of(saved->notepad[0]), "Intro: 4 bars");
    EXPECT_EQ(test::name_of(saved->notepad[1]), "Verse x2");
    EXPECT_EQ(test::name_of(saved->notepad[2]), "");
    std::ifstream text(dir / "notes.txt");
    const std::string exported((std::istreambuf_iterator<char>(text)), {});
    EXPECT_EQ(exported.substr(0, 24), "Intro: 4 bars\nVerse x2\n\n");

    // The program reads the text back with the document: End goes to the end
    // of the loaded first line, where one more character is typed.
    run("key Alt-F4\nwait 100\nkey End\ntype \"!\"\nkey Alt-F1\nwait 100\nkey Alt-S\nkey Enter\ntype \"y\"\nwait 100\n");
    EXPECT_EQ(test::name_of(load("song.kdz")->notepad[0]), "Intro: 4 bars!");
    EXPECT_EQ(test::name_of(load("song.kdz")->notepad[1]), "Verse x2");
}

TEST_F(PagesProgramTest, FilesAreDeletedAndRenamedFromTheFilesMenus) {
    test::write_bytes((dir / "a.txt").string(), {'a'});
    test::write_bytes((dir / "b.txt").string(), {'b'});
    // The pattern page's "Delete Files..." on the first file listed (a.txt),
    // then the librarian's "Rename Files..." on the next (b.txt).
    run("drag 40 337 50 156\nwait 100\nclick 300 255\nkey Enter\nkey Esc\nkey Alt-F3\nwait 100\n"
        "drag 40 337 50 216\nwait 100\nclick 300 255\ntype \"renamed.txt\"\nkey Enter\nkey Esc\n");
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    EXPECT_FALSE(fs::exists(dir / "b.txt"));
    EXPECT_EQ(test::read_bytes((dir / "renamed.txt").string()), std::vector<uint8_t>{'b'});
    for (const char* kept : {"kadenzo.sed", "song.kdz", "session.kds"}) EXPECT_TRUE(fs::exists(dir / kept)) << kept;
}

}  // namespace
}  // namespace kadenzo
