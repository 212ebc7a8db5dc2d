// Start-up as the program runs it: what it makes of kadenzo.ini and the
// command line, the search path from PATH, the document it opens, the debug
// report and the first page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "shell/page.h"
#include "formats/document_file.h"
#include "gfx/kit.h"
#include "platform/headless_platform.h"
#include "platform/png_file.h"
#include "platform/script.h"
#include "program_test_util.h"
#include "shell/find_font.h"
#include "toolkit/input.h"
#include "shell/messages.h"

namespace kadenzo {
namespace {

using test::ExitCalled;
using test::ProgramTest;

// Packs the three 16-bit values low byte first. For example, 0xB203 gives 03 B2, which is why the
// short-file case begins 0x03, 0xB2.
std::vector<uint8_t> ini_bytes(int magic, int mouse, int graphics) {
    return {uint8_t(magic & 0xFF), uint8_t(magic >> 8), uint8_t(mouse & 0xFF),
            uint8_t(mouse >> 8),   uint8_t(graphics & 0xFF), uint8_t(graphics >> 8)};
}

struct IniCase {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::vector<uint8_t>> before;  // kadenzo.ini before the run, if any
    std::optional<std::vector<uint8_t>> after;   // expected afterwards; nullopt = as before
    int mouse_in_effect;
    int graphics_in_effect;
};

// For each case the settings file is removed, then written as given, and the program is started
// with a script that presses Enter. start returns -1 when start-up goes through, unlike an exit
// code such as the 1 of the font test. When no file and no options are given, the values in effect
// are 0x20 and 0x2000.
TEST_F(ProgramTest, SettingsFileIsReadAlwaysAndRewrittenOnlyWhenOptionsWereGiven) {
    const auto ini = ini_bytes(0xB203, 0x11, 0x08);
    const IniCase cases[] = {
        {"no arguments leave it alone", {}, ini, std::nullopt, 0x11, 0x08},
        {"no arguments write none", {}, std::nullopt, std::nullopt, 0x20, 0x2000},
        {"platform options are no arguments", {"--headless"}, ini, std::nullopt, 0x11, 0x08},
        {"a document name is no option", {"missing.kdz"}, ini, std::nullopt, 0x11, 0x08},
        {"an option rewrites it", {"-E"}, ini, ini_bytes(0xB203, 0x11, 0x210), 0x11, 0x210},
        {"later options override, /e:2 is -E:2", {"-H", "-M:1", "/e:2"}, std::nullopt,
         ini_bytes(0xB203, 0x11, 0x220), 0x11, 0x220},
        {"-debug starts with a dash", {"-debug"}, std::nullopt, ini_bytes(0xB203, 0x20, 0x2000), 0x20, 0x2000},
        {"a foreign file is ignored", {}, ini_bytes(0x4E85, 0x11, 0x08), std::nullopt, 0x20, 0x2000},
        {"a short file is ignored", {}, std::vector<uint8_t>{0x03, 0xB2, 0x11, 0x00}, std::nullopt, 0x20, 0x2000},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "kadenzo.ini");
        if (c.before) test::put_bytes(dir / "kadenzo.ini", *c.before);
        ASSERT_EQ(start(c.args, "key Enter\n"), -1);
        EXPECT_EQ(ctx().settings.mouse_type, c.mouse_in_effect);
        EXPECT_EQ(ctx().settings.graphics_device, c.graphics_in_effect);
        // Takes after when it is given, else before. When both are nullopt, the file must not
        // exist after the run.
        const auto expected = c.after ? c.after : c.before;
        if (expected) EXPECT_EQ(test::file_bytes(dir / "kadenzo.ini"), *expected);
        else EXPECT_FALSE(std::filesystem::exists(dir / "kadenzo.ini"));
        // Discards the started program, so the next case starts from nothing.
        program.reset();
    }
}

TEST_F(ProgramTest, DeviceCodeChoosesTheScreen) {
    // The device code 0x08 in the file gives display type 1. The -E run that follows both rewrites
    // the file and switches to the 640 x 350 screen.
    test::put_bytes(dir / "kadenzo.ini", ini_bytes(0xB203, 0x11, 0x08));
    ASSERT_EQ(start(), -1);
    EXPECT_EQ(ctx().settings.display_type, 1);  // "-H": the two-colour 720 x 348 screen
    EXPECT_EQ(program->kit->framebuffer().width(), 720);
    program.reset();
    ASSERT_EQ(start({"-E"}), -1);  // EGA: 640 x 350 in colour, its own fonts
    EXPECT_EQ(ctx().settings.display_type, 15);
    EXPECT_EQ(program->kit->framebuffer().width(), 640);
    EXPECT_EQ(program->kit->framebuffer().height(), 350);
}

struct PathCase {
    int entries;
    int fonts_in;  // the entry (1-based) whose directory holds the fonts
    bool starts;
};

// Fonts in entry 2 of 2 or entry 6 of 7 are found. Fonts in entry 7 of 7 are not, because only six
// entries are kept.
TEST_F(ProgramTest, FontsAreFoundAlongTheFirstSixEntriesOfPath) {
    const PathCase cases[] = {{2, 2, true}, {7, 6, true}, {7, 7, false}};
    data_dir = "";  // no data directory: only the current directory and PATH
    for (const PathCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, fonts in " << c.fonts_in);
        path_variable.clear();
        for (int i = 1; i <= c.entries; ++i) {
            // Each name carries the case's entries and fonts_in, so directories left in dir by
            // earlier cases never collide. For example, the case {7, 6} makes p76_1 to p76_7.
            const auto entry = dir / ("p" + std::to_string(c.entries) + std::to_string(c.fonts_in) + "_" + std::to_string(i));
            std::filesystem::create_directory(entry);
            if (i == c.fonts_in)
                for (const char* font : {"kdz001a.fnt", "qav001a.fnt"}) copy_from_run_dir(font, entry);
            // Entries are joined with ':' as in PATH.
            path_variable += (i > 1 ? ":" : "") + entry.string();
        }
        // The font failure message goes to standard output, so that stream is captured for the
        // failing case.
        testing::internal::CaptureStdout();
        const int code = start();
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.starts) {
            ASSERT_EQ(code, -1) << out;
            const SearchPath& s = ctx().search_path;
            // The search path keeps at most six entries: 2 entries give a count of 2, and 7 give
            // 6.
            ASSERT_EQ(s.count, std::min(c.entries, 6));
            const std::string first = s.dirs[0].data();
            EXPECT_NE(first.find("_1"), std::string::npos);  // in the order PATH gives them
            // The last kept entry ends in "_<count>", so the entries beyond the sixth are dropped
            // from the end and not from the front.
            EXPECT_NE(std::string(s.dirs[s.count - 1].data()).find("_" + std::to_string(s.count)), std::string::npos);
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(out, "\nKadenzo can't find its font file: kdz001a.fnt\nPlease see the Installation Guide for details.\n\n");
        }
        program.reset();
    }
}

// A document with a recognisable first pattern name.
void write_document(const std::string& name, const char* pattern_name) {
    // A default Context with only the first pattern name and the file name set, saved under that
    // name by k_save_file.
    Context doc;
    std::strcpy(doc.patterns[0].name.data(), pattern_name);
    std::strcpy(doc.settings.file_name.data(), name.c_str());
    ASSERT_EQ(k_save_file(doc), 0);
}

struct DocumentCase {
    const char* what;
    std::vector<std::string> args;
    std::string file_name;     // afterwards
    const char* first_pattern; // name of pattern 1 afterwards
};

TEST_F(ProgramTest, TheDocumentIsTheLastArgumentElseDefaultsElseBuiltIn) {
    write_document("defaults.kdz", "From Defaults");
    write_document("song.kdz", "From Song");
    const std::string absolute = (dir / "song.kdz").string();
    // The absolute path must fit in 35 characters for the "named by a path" case. The 40-character
    // name of the too-long case (36 letters plus ".kdz") is refused.
    ASSERT_LE(absolute.size(), 35u);
    const DocumentCase cases[] = {
        {"named", {"song.kdz"}, "song.kdz", "From Song"},
        {"named by a path beginning with a slash", {absolute}, absolute, "From Song"},
        {"not the last argument", {"song.kdz", "-E"}, "defaults.kdz", "From Defaults"},
        {"missing: message 2, then the defaults", {"nothing.kdz"}, "defaults.kdz", "From Defaults"},
        {"too long for the name buffer", {std::string(36, 'a') + ".kdz"}, "defaults.kdz", "From Defaults"},
        {"none", {}, "defaults.kdz", "From Defaults"},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(start(c.args, "key Enter\n"), -1);
        EXPECT_EQ(buffer_name(ctx().settings.file_name), c.file_name);
        EXPECT_STREQ(ctx().patterns[0].name.data(), c.first_pattern);
        program.reset();
    }
    // Once defaults.kdz is gone, the program falls back to its built-in document, which has no
    // file name.
    std::filesystem::remove(dir / "defaults.kdz");
    ASSERT_EQ(start(), -1);
    EXPECT_EQ(buffer_name(ctx().settings.file_name), "");
    EXPECT_STREQ(ctx().patterns[0].name.data(), "Pattern 1");  // the built-in defaults
}

// The message box with these lines, as the program draws it, in a PNG file.
void draw_message_box(const std::string& data_dir, const std::vector<std::string>& lines, const std::string& png) {
    // Draws the box the way the program does, with a fresh Context, a Kit in the detected mode, a
    // 720 x 348 headless platform and the qav001a.fnt font.
    Context ctx;
    gfx::Kit kit{gfx::mode_for_device_code(gfx::DEVICE_CODE_DETECTED)};
    platform::HeadlessPlatform platform{720, 348};
    gfx::Font font;
    ASSERT_EQ(ui::find_font(ctx.search_path, "qav001a.fnt", data_dir, font), 1);
    ui::ProgramToolkit tk{ctx, kit, platform};
    tk.ui_font = &font;
    tk.color_foreground = ctx.settings.color_foreground;
    tk.color_background = ctx.settings.color_background;
    ui::toolkit_start(tk);
    // The script is queued before show_lines, so it supplies the screenshot and the Enter while
    // the box is up.
    const platform::ScriptParse parsed = platform::parse_script("shot " + png + "\nkey Enter\n", "box");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    platform.run_script(parsed.script);
    ui::show_lines(tk, lines);
}

// A settings folder that cannot be made is named on the screen, in the box
// of the program's messages, as well as on standard error (someone started
// from a desktop launcher never sees that); the start directory serves.
TEST_F(ProgramTest, ASettingsFolderThatCannotBeMadeIsNamedOnTheScreen) {
    // A plain file named "blocked" makes creating blocked/kadenzo fail with ENOTDIR, and the
    // program then uses its start directory for its settings.
    std::ofstream(dir / "blocked") << "a file where the settings folder's parent should be";
    config_home = (dir / "blocked").string();
    const std::string folder = (dir / "blocked" / "kadenzo").string();
    testing::internal::CaptureStderr();
    const int ended = start({}, "shot " + (dir / "shown.png").string() + "\nkey Enter\n");
    const std::string terminal = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ended, -1);
    EXPECT_EQ(program->startup.settings_dir, dir);
    const std::string reason = std::strerror(ENOTDIR);
    EXPECT_NE(terminal.find("kadenzo: can't create the settings folder " + folder + ": " + reason + "\n"),
              std::string::npos) << terminal;

    draw_message_box(data.string(), {"Sorry...Can't create the settings folder", folder, reason},
                     (dir / "expected.png").string());
    platform::Picture shown, expected;
    ASSERT_EQ(platform::read_png((dir / "shown.png").string(), shown), "");
    ASSERT_EQ(platform::read_png((dir / "expected.png").string(), expected), "");
    int differing = 0;
    int ink = 0;
    // Compares the box area pixel by pixel. Rows are flipped as 347 - y because the 348-row
    // pictures are indexed from the other edge.
    for (int y = 135; y <= 227; ++y) {
        for (int x = 169; x <= 551; ++x) {
            const gfx::Rgb a = shown.at(x, 347 - y);
            const gfx::Rgb b = expected.at(x, 347 - y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
            // Black pixels are counted in the expected picture, so an empty box cannot pass by
            // matching an empty screen.
            ink += b.r == 0 && b.g == 0 && b.b == 0;
        }
    }
    EXPECT_GT(ink, 500);         // the frame, the three lines and "Drats!"
    EXPECT_EQ(differing, 0);     // the very lines
}

// A missing file gives no lines.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(ProgramTest, DebugReportWithItsEightLines) {
    copy_from_run_dir("defaults.kdz", dir);
    install_monitor_driver();
    ASSERT_EQ(start({"-debug"}), -1);
    const auto lines = lines_of(dir / "debug.kdz");
    // The eight lines, then the timing priority playback obtained.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Mouse          :  32 / 0x20");
    EXPECT_EQ(lines[1], "Graphics Card  : 8192 / 0x2000");
    EXPECT_EQ(lines[2], "Screen Coords  : 720x348");
    EXPECT_EQ(lines[3], "Interface Avail: 1");
    EXPECT_EQ(lines[4], "Output   Ports : 0xffff");
    EXPECT_EQ(lines[5], "Input    Ports : 0x1");
    EXPECT_EQ(lines[6], "File Loaded    : defaults.kdz");
    // Only the prefix is checked, since the memory and timing values vary from run to run.
    EXPECT_EQ(lines[7].rfind("Memory Avail   : ", 0), 0u);
    EXPECT_EQ(lines[8].rfind("Timing Prio    : ", 0), 0u);
    program.reset();

    // Without a driver and a document; and "-DEBUG" is no debug switch.
    std::filesystem::remove(dir / "kadenzo.sed");
    std::filesystem::remove(dir / "defaults.kdz");
    ASSERT_EQ(start({"/e:2", "-debug"}), -1);
    const auto bare = lines_of(dir / "debug.kdz");
    ASSERT_EQ(bare.size(), 9u);
    EXPECT_EQ(bare[1], "Graphics Card  : 544 / 0x220");
    EXPECT_EQ(bare[2], "Screen Coords  : 640x350");
    EXPECT_EQ(bare[3], "Interface Avail: -1");
    EXPECT_EQ(bare[6], "File Loaded    : ");
    program.reset();
    // Removed first, so the check that -DEBUG writes no report cannot see an old file.
    std::filesystem::remove(dir / "debug.kdz");
    ASSERT_EQ(start({"-DEBUG"}), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "debug.kdz"));
}

// A page that notes its visit and hands over as `next` says.
struct Visit {
    // The page's own number, in page_value form.
    int page;
    // The number of the page it was entered from, or 0 for the first page.
    int previous;
    bool operator==(const Visit&) const = default;
};

class RecordingPage final : public ui::Page {
public:
    RecordingPage(Program& program, std::vector<Visit>& visits, int number, std::function<int(Program&, int)> next)
        : ui::Page(*program.tk, page_at(number), {}), program_(program), visits_(visits), number_(number),
          next_(std::move(next)) {}
    PageId run(PageId previous) override {
        program_.ctx->settings.current_page = static_cast<int16_t>(number_);
        visits_.push_back({number_, page_value(previous)});
        return page_at(next_(program_, page_value(previous)));
    }
    void redraw(const gfx::Rect*, int) override {}

private:
    void open() override {}
    ui::NextPage on_key(int, bool) override { return ui::kStay; }
    ui::NextPage on_mouse(int) override { return ui::kStay; }
    Program& program_;
    std::vector<Visit>& visits_;
    int number_;
    std::function<int(Program&, int)> next_;
};

// With a driver, only the pattern page is visited, entered with previous 0. Without one, the
// interface page comes first with previous 0. Its returned 0 still leads to the pattern page,
// which then sees previous 5. The pattern page quits, so run_pages ends with 0.
TEST_F(ProgramTest, WithoutADriverTheInterfacePageComesFirstAndReturnsToThePatternPage) {
    for (bool driver : {false, true}) {
        SCOPED_TRACE(driver ? "with a driver" : "without a driver");
        if (driver) install_monitor_driver();
        ASSERT_EQ(start(), -1);
        EXPECT_EQ(ctx().drv.driver_ready, driver ? 1 : -1);
        std::vector<Visit> visits;
        program->set_page(PageId::interface,
                          std::make_unique<RecordingPage>(*program, visits, page_value(PageId::interface),
                                                          [](Program&, int previous) { return previous; }));
        program->set_page(PageId::pattern, std::make_unique<RecordingPage>(*program, visits, page_value(PageId::pattern), [](Program& p, int) -> int {
                              p.quit_program();
                          }));
        EXPECT_EQ(run_pages(), 0);
        const std::vector<Visit> expected =
            driver ? std::vector<Visit>{{page_value(PageId::pattern), 0}} : std::vector<Visit>{{page_value(PageId::interface), 0}, {page_value(PageId::pattern), 5}};
        EXPECT_EQ(visits, expected);
        program.reset();
    }
}

}  // namespace
}  // namespace kadenzo
