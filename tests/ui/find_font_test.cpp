// The search order for the program's files and fonts: the name as given,
// the data directory, then the directories taken from PATH.
#include "shell/find_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/file_search.h"

namespace kadenzo::ui {
namespace {

// Copies only the first count entries of the fixed-size dirs array into strings, so a test
// compares the directories set_search_path kept and never the unused slots after them.
std::vector<std::string> dirs_of(const SearchPath& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.count; ++i) out.emplace_back(p.dirs[i].data());
    return out;
}

// The cases fix the splitting rules: an empty PATH gives no directories, empty pieces between or
// after separators are kept as empty directories, pieces past the sixth are dropped, and a
// 60-character piece is cut to its first 47 characters.
TEST(SearchPath, SplitsPathIntoAtMostSixDirectoriesOf47Characters) {
    struct Case {
        std::string path;
        std::vector<std::string> dirs;
    };
    const std::string long_dir(60, 'd');
    const Case cases[] = {
        {"", {}},
        {"/usr/bin", {"/usr/bin"}},
        {"/a:/b", {"/a", "/b"}},  // the last one counts without a separator after it
        {"/a::/b:", {"/a", "", "/b", ""}},
        {"1:2:3:4:5:6:7:8", {"1", "2", "3", "4", "5", "6"}},
        {long_dir + ":/x", {std::string(47, 'd'), "/x"}},
    };
    for (const Case& c : cases) {
        SearchPath p;
        set_search_path(p, c.path);
        EXPECT_EQ(dirs_of(p), c.dirs) << c.path;
    }
}

class SearchOrderTest : public ::testing::Test {
protected:
    SearchOrderTest() {
        // Naming the scratch tree after the process id keeps test processes running at once from
        // sharing it; the destructor removes the whole tree.
        root = std::filesystem::temp_directory_path() / ("kadenzo_search_" + std::to_string(::getpid()));
        for (const char* d : {"data", "p1", "p2"}) std::filesystem::create_directories(root / d);
        // p1 is listed before p2, so p1 ranks above p2 when searching.
        set_search_path(path, (root / "p1").string() + ":" + (root / "p2").string());
        // The font is read relative to the current directory; if it is not there, font_bytes stays
        // empty and the font test stops at its ASSERT.
        font_bytes = read("qav001a.fnt");  // the tests run in the run directory
    }
    ~SearchOrderTest() override { std::filesystem::remove_all(root); }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::string at(const char* d) const { return (root / d / "kdzfont.fnt").string(); }

    std::filesystem::path root;
    SearchPath path;
    std::string font_bytes;
};

// Copies are added from the lowest-ranked place upward, so each new one must win: p2 alone, then
// p1 over p2, then the data directory over both. A name that is already a full path is returned as
// given.
TEST_F(SearchOrderTest, FindFileTakesTheFirstReadableLocation) {
    const std::string data = (root / "data").string();
    EXPECT_FALSE(find_file(path, "kdzfont.fnt", data));
    put(at("p2"), "x");
    EXPECT_EQ(find_file(path, "kdzfont.fnt", data), at("p2"));
    put(at("p1"), "x");
    EXPECT_EQ(find_file(path, "kdzfont.fnt", data), at("p1"));
    put(at("data"), "x");
    EXPECT_EQ(find_file(path, "kdzfont.fnt", data), at("data"));
    EXPECT_EQ(find_file(path, at("p2"), data), at("p2"));  // a full name as given
}

// A non-font file in the data directory is passed over for a real font in p2, whose width of 8
// shows it was loaded; once p2 holds junk too, the search finds nothing and returns 0.
TEST_F(SearchOrderTest, FindFontPassesOverFilesThatAreNoFont) {
    ASSERT_FALSE(font_bytes.empty());
    const std::string data = (root / "data").string();
    gfx::Font font;
    EXPECT_EQ(find_font(path, "kdzfont.fnt", data, font), 0);
    put(at("data"), "not a font");
    put(at("p2"), font_bytes);
    EXPECT_EQ(find_font(path, "kdzfont.fnt", data, font), 1);
    EXPECT_EQ(font.width, 8);
    put(at("p2"), "not a font either");
    EXPECT_EQ(find_font(path, "kdzfont.fnt", data, font), 0);
}

}  // namespace
}  // namespace kadenzo::ui
