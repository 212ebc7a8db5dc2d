// The installed program: `cmake --install` into a temporary prefix, then the
// program from there, started in an empty directory with a fresh home, the
// way a user starts it from the desktop or from a folder of songs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "model/context.h"
#include "formats/document_file.h"
#include "run_program.h"

namespace kadenzo::test {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The installation, made once for every test here.
class InstalledProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new fs::path(make_temp_dir());
        install_ = new ProgramRun(
            run_program({KADENZO_CMAKE, "--install", KADENZO_BUILD_DIR, "--prefix", prefix_->string()}, "/"));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*prefix_, ec);
        delete prefix_;
        delete install_;
    }

    InstalledProgramTest() : home(make_temp_dir()), work(make_temp_dir()) {}
    void SetUp() override { ASSERT_EQ(install_->exit_code, 0) << install_->output; }
    ~InstalledProgramTest() override {
        std::error_code ec;
        fs::remove_all(home, ec);
        fs::remove_all(work, ec);
    }

    // The installed program in `work`, with the fresh home and no window
    // system; no sound device either, on any machine: SDL's ALSA output is
    // pointed at a card that does not exist.
    ProgramRun run(const std::vector<std::string>& args, const std::string& config_home = "",
                   const std::string& data_dir = "", const std::vector<std::string>& more_environment = {}) {
        std::vector<std::string> argv{(*prefix_ / "bin" / "kadenzo").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment{"HOME=" + home.string(),
                            "XDG_CONFIG_HOME=" + (config_home.empty() ? (home / "conf").string() : config_home),
                            "KADENZO_DATA_DIR=" + data_dir, "DISPLAY=", "WAYLAND_DISPLAY=",
                            "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99,0"};
        environment.insert(environment.end(), more_environment.begin(), more_environment.end());
        return run_program_within(argv, work.string(), 60, environment);
    }
    std::string script(const std::string& text) {
        const fs::path path = home / "session.kds";
        std::ofstream(path) << text;
        return path.string();
    }
    fs::path settings() const { return home / "conf" / "kadenzo"; }

    static inline fs::path* prefix_ = nullptr;
    static inline ProgramRun* install_ = nullptr;
    fs::path home;
    fs::path work;
};

TEST_F(InstalledProgramTest, InstallsTheProgramItsDataADesktopEntryAnIconAndAManualPage) {
    const fs::path& p = *prefix_;
    for (const char* file : {"bin/kadenzo", "share/kadenzo/qav001a.fnt", "share/kadenzo/kdz001a.fnt",
                             "share/kadenzo/synth.drv", "share/kadenzo/monitor.drv", "share/kadenzo/kadenzo.ibk",
                             "share/kadenzo/defaults.kdz", "share/kadenzo/gm.kit",
                             "share/icons/hicolor/scalable/apps/kadenzo.svg", "share/man/man1/kadenzo.1",
                             "share/doc/kadenzo/README.md", "share/mime/packages/kadenzo.xml"})
        EXPECT_TRUE(fs::is_regular_file(p / file)) << file;
    // A new user starts with the synthesizer, whatever the build directory chose.
    EXPECT_EQ(read(p / "share/kadenzo/kadenzo.sed"), read(p / "share/kadenzo/synth.drv"));
    // The entry opens the file it is given, and says it takes Kadenzo documents.
    const std::string entry = read(p / "share/applications/kadenzo.desktop");
    EXPECT_NE(entry.find("\nExec=" + (p / "bin" / "kadenzo").string() + " %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-kadenzo;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=kadenzo\n"), std::string::npos);
    // The installed README is the user's guide: the user's own paths, not the
    // build directory's, and the audio export.
    const std::string readme = read(p / "share/doc/kadenzo/README.md");
    EXPECT_EQ(readme.find("build/"), std::string::npos);
    EXPECT_NE(readme.find("\"Save Audio File...\""), std::string::npos);
    EXPECT_NE(readme.find("cp ~/.config/kadenzo/monitor.drv ~/.config/kadenzo/kadenzo.sed"), std::string::npos);
    const std::string manual = read(p / "share/man/man1/kadenzo.1");
    EXPECT_NE(manual.find("\\-\\-script"), std::string::npos);
    EXPECT_NE(manual.find(".SH GETTING STARTED"), std::string::npos);
}

// The MIME type the desktop entry names is the one installed for *.kdz.
// With the desktop's own tools (the test packages bring them): the entry is
// valid, the install brought the MIME and application caches up to date, and
// asked as file managers ask (gio), a .kdz is a Kadenzo document and Kadenzo
// is the program for it.
TEST_F(InstalledProgramTest, AKadenzoDocumentIsKnownToTheDesktopAndOpensInKadenzo) {
    const fs::path& p = *prefix_;
    const std::string mime = read(p / "share/mime/packages/kadenzo.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-kadenzo\">"), std::string::npos) << mime;
    EXPECT_NE(mime.find("<glob pattern=\"*.kdz\"/>"), std::string::npos) << mime;
    for (const char* tool : {"/usr/bin/gio", "/usr/bin/update-mime-database", "/usr/bin/update-desktop-database",
                             "/usr/bin/desktop-file-validate"})
        if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    const fs::path entry = p / "share/applications/kadenzo.desktop";
    const ProgramRun valid = run_program_within({"/usr/bin/desktop-file-validate", entry.string()}, "/", 30);
    EXPECT_EQ(valid.exit_code, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
    EXPECT_TRUE(fs::exists(p / "share/mime/mime.cache"));
    EXPECT_TRUE(fs::exists(p / "share/applications/mimeinfo.cache"));

    fs::copy_file(p / "share/kadenzo/defaults.kdz", work / "song.kdz");
    const std::vector<std::string> desktop{"XDG_DATA_DIRS=" + (p / "share").string(),
                                           "XDG_DATA_HOME=" + (home / "data-home").string(),
                                           "XDG_CONFIG_HOME=" + (home / "conf").string(), "HOME=" + home.string()};
    const ProgramRun type = run_program_within({"/usr/bin/gio", "info", "-a", "standard::content-type",
                                                (work / "song.kdz").string()}, work.string(), 30, desktop);
    EXPECT_NE(type.output.find("standard::content-type: application/x-kadenzo\n"), std::string::npos) << type.output;
    const ProgramRun handler =
        run_program_within({"/usr/bin/gio", "mime", "application/x-kadenzo"}, work.string(), 30, desktop);
    EXPECT_NE(handler.output.find("Default application for “application/x-kadenzo”: kadenzo.desktop\n"),
              std::string::npos)
        << handler.output;
}

// As a file manager starts it: the whole path of a document in a folder of
// its own, from another directory. The path is longer than a document name
// may be, so the program works in the document's folder: it loads it, and
// Alt-S saves the changed document back there.
TEST_F(InstalledProgramTest, TheDocumentGivenByItsWholePathOpensAndIsSavedInItsFolder) {
    const fs::path folder = home / "My Songs" / "Drum Grooves 2026";
    fs::create_directories(folder);
    const fs::path song = folder / "groove.kdz";
    fs::copy_file(*prefix_ / "share/kadenzo/defaults.kdz", song);
    ASSERT_GT(song.string().size(), 35u);
    // The monitor as the driver, so that the program starts on the pattern page.
    fs::create_directories(settings());
    fs::copy_file(*prefix_ / "share/kadenzo/monitor.drv", settings() / "kadenzo.sed");
    Context before;
    ASSERT_TRUE(load_document(before, song.string()).ok);
    // A click on the first cell of pattern 1 changes it; Alt-S, Enter and "y" save it over itself.
    const ProgramRun r = run({"-debug", "--headless", "--script",
                              script("wait 200\nclick 125 273\nwait 100\nkey Alt-S\nwait 300\nkey Enter\n"
                                     "wait 300\nkey y\nwait 300\n"),
                              song.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(read(settings() / "debug.kdz").find("File Loaded    : groove.kdz\n"), std::string::npos)
        << read(settings() / "debug.kdz");
    Context after;
    ASSERT_TRUE(load_document(after, song.string()).ok);
    EXPECT_NE(after.patterns[0].note_count, before.patterns[0].note_count);
    EXPECT_TRUE(fs::is_empty(work));  // nothing written where it was started
}

// Started from an empty directory, as a desktop launcher does, the program
// opens the shipped drum document (seeded into the settings folder with the
// kits), its lines shown by name; the user's own defaults.kdz in the
// settings folder is never replaced; the kit dialog lists the kits there.
TEST_F(InstalledProgramTest, FromAnEmptyDirectoryTheShippedDrumDocumentOpens) {
    const std::string shot = (home / "pattern.png").string();
    const std::string kits = (home / "kits.png").string();
    const ProgramRun r = run({"--headless", "--script",
                              script("wait 200\nshot " + shot + "\nkey Alt-H\nwait 200\nshot " + kits +
                                     "\nkey Esc\nwait 100\n"),
                              "-debug"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read(settings() / "defaults.kdz"), read(*prefix_ / "share/kadenzo/defaults.kdz"));
    for (const char* kit : {"gm.kit", "rock.kit", "electro.kit", "latin.kit"})
        EXPECT_TRUE(fs::is_regular_file(settings() / kit)) << kit;
    EXPECT_NE(read(settings() / "debug.kdz").find("File Loaded    : defaults.kdz\n"), std::string::npos)
        << read(settings() / "debug.kdz");
    EXPECT_TRUE(fs::is_empty(work));  // nothing written where it was started

    // The drum document, its line column showing names rather than "10 36".
    Context ctx;
    ASSERT_TRUE(load_document(ctx, (settings() / "defaults.kdz").string()).ok);
    EXPECT_EQ(ctx.settings.line_info_mode, 0);
    EXPECT_GT(ctx.patterns[0].note_count, 0);
    EXPECT_EQ(ctx.patterns[0].lines[0].channel, 9);

    std::ofstream(settings() / "defaults.kdz", std::ios::trunc) << "the user's own";
    fs::remove(settings() / "kadenzo.sed");
    for (const auto& e : fs::directory_iterator(settings()))
        if (e.path().extension() == ".drv") fs::remove(e.path());
    ASSERT_EQ(run({"--headless", "--script", script("wait 50\n")}).exit_code, 0);
    EXPECT_EQ(read(settings() / "defaults.kdz"), "the user's own");
}

// The first start creates the settings folder and fills it; without a sound
// device the synthesizer's own reason is the one line on the terminal. The
// monitor chosen there then plays a drawn beat, and the saved document lands
// in the current directory.
TEST_F(InstalledProgramTest, StartedFromAnEmptyDirectoryItUsesTheSettingsFolder) {
    ProgramRun first = run({"--headless", "--script", script("wait 100\n")});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(first.output.find("ALSA lib"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.rfind("kadenzo: can't open the interface driver: ", 0), 0u)
        << first.output;
    EXPECT_EQ(first.output.find('\n'), first.output.size() - 1) << first.output;  // one line
    EXPECT_EQ(read(settings() / "kadenzo.sed"), read(*prefix_ / "share/kadenzo/synth.drv"));
    EXPECT_TRUE(fs::exists(settings() / "monitor.drv"));
    EXPECT_TRUE(fs::exists(settings() / "kadenzo.ibk"));

    fs::copy_file(settings() / "monitor.drv", settings() / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::remove(settings() / "defaults.kdz");  // the built-in blank document, whose grid the clicks below know
    // Kick on divisions 0 and 8, snare on 4 of the built-in 4 x 4 grid; then
    // "Save Kadenzo File" under the name "song"; -debug writes its report.
    const ProgramRun second = run({"--headless", "--script",
                                   script("key F1\nclick 125 273\nclick 358 273\nclick 241 247\n"
                                          "key Space\nwait 1500\nkey Space\n"
                                          "key Alt-S\nwait 100\ntype \"song\"\nkey Enter\nwait 100\n"),
                                   "-debug"});
    ASSERT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.output, "");
    const std::string log = read(settings() / "kadenzo-midi.log");
    EXPECT_NE(log.find(" ideal 0001 90 48 7f"), std::string::npos) << log;
    EXPECT_NE(log.find(" ideal 0001 90 46 7f"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(settings() / "debug.kdz"));
    EXPECT_TRUE(fs::exists(settings() / "kadenzo.ini"));  // -debug is an option: the settings are kept

    std::vector<std::string> in_work;
    for (const auto& e : fs::directory_iterator(work)) in_work.push_back(e.path().filename().string());
    EXPECT_EQ(in_work, std::vector<std::string>{"song.kdz"});
    EXPECT_EQ(read(work / "song.kdz").substr(0, 2), std::string("\x04\xB2", 2));  // a version-2 document
}

#if KADENZO_WITH_FLUIDSYNTH
// With the WAV driver installed, a play is saved where the user works (the
// folder the program was started in), not in the settings folder.
TEST_F(InstalledProgramTest, AWavTakeIsSavedInTheFolderTheProgramWasStartedIn) {
    ASSERT_EQ(run({"--headless", "--script", script("wait 50\n")}).exit_code, 0);  // makes the settings folder
    ASSERT_TRUE(fs::exists(settings() / "wavfile.drv"));
    fs::copy_file(settings() / "wavfile.drv", settings() / "kadenzo.sed", fs::copy_options::overwrite_existing);
    const ProgramRun r = run({"--headless", "--script", script("key Space\nwait 600\nkey Space\nwait 100\n")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");  // the driver opened
    EXPECT_GT(fs::file_size(work / "kadenzo-001.wav"), 44u * 1000) << r.output;
    for (const auto& e : fs::directory_iterator(settings())) EXPECT_NE(e.path().extension(), ".wav") << e.path();
}
#endif

// A settings folder that cannot be made is named in one line; the program
// still starts, with the driver of the data directory (here one whose
// kadenzo.sed is the monitor), and keeps its files in the start directory.
TEST_F(InstalledProgramTest, ASettingsFolderThatCannotBeMadeLeavesTheDataDirectorysDriver) {
    const fs::path data = home / "data";
    fs::copy(*prefix_ / "share" / "kadenzo", data);
    fs::copy_file(data / "monitor.drv", data / "kadenzo.sed", fs::copy_options::overwrite_existing);
    std::ofstream(home / "blocked") << "a file where the settings folder's parent should be";

    const ProgramRun r = run({"--headless", "--script", script("key Space\nwait 300\nkey Space\n")},
                             (home / "blocked").string(), data.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string line = "kadenzo: can't create the settings folder " + (home / "blocked" / "kadenzo").string();
    EXPECT_EQ(r.output.rfind(line + ": ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    EXPECT_NE(read(work / "kadenzo-midi.log").find("# opened"), std::string::npos);  // the monitor played
}

#if KADENZO_WITH_FLUIDSYNTH
// The render finds the settings folder and the data directory as the
// window does, so it works from any directory.
TEST_F(InstalledProgramTest, TheRenderUsesTheSettingsFolderFromAnyDirectory) {
    fs::copy_file(*prefix_ / "share/kadenzo/defaults.kdz", work / "song.kdz");
    const ProgramRun r = run({"--render-wav", "song.wav", "--pattern", "1", "song.kdz"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_GT(fs::file_size(work / "song.wav"), 44u);
    EXPECT_TRUE(fs::is_regular_file(settings() / "kadenzo.ibk"));
}
#else
// A build without the synthesizer refuses the render in one line and
// writes nothing.
TEST_F(InstalledProgramTest, WithoutTheSynthesizerTheRenderIsRefusedInOneLine) {
    fs::copy_file(*prefix_ / "share/kadenzo/defaults.kdz", work / "song.kdz");
    const ProgramRun r = run({"--render-wav", "song.wav", "--pattern", "1", "song.kdz"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(r.output, "kadenzo: this build has no synthesizer back end\n");
    EXPECT_FALSE(fs::exists(work / "song.wav"));
}
#endif

// Without a usable home (none at all, or a file in its place) there is no
// settings folder, and the render, as the window does, takes the driver of
// the data directory with the instrument bank beside it.
TEST_F(InstalledProgramTest, WithoutAUsableHomeTheRenderTakesTheDataDirectorysDriverAndBank) {
    fs::copy_file(*prefix_ / "share/kadenzo/defaults.kdz", work / "song.kdz");
    std::ofstream(home / "a-file") << "not a folder";
    for (const std::string& home_variable : {std::string(), (home / "a-file").string()}) {
        SCOPED_TRACE("HOME=" + home_variable);
        const ProgramRun r = run_program_within(
            {(*prefix_ / "bin" / "kadenzo").string(), "--render-wav", "song.wav", "--pattern", "1", "song.kdz"},
            work.string(), 60,
            {"HOME=" + home_variable, "XDG_CONFIG_HOME=", "KADENZO_DATA_DIR=", "DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(r.output.find("instrument bank"), std::string::npos) << r.output;
        EXPECT_GT(fs::file_size(work / "song.wav"), 44u * 1000);
        fs::remove(work / "song.wav");
    }
}

// A damaged kadenzo.sed in the settings folder is named in one line, and no
// other directory's driver (here the data directory's monitor) takes its
// place unnoticed: the program starts without a driver, on the interface page.
TEST_F(InstalledProgramTest, ADamagedInstalledDriverIsNamedAndNotStoodInFor) {
    const fs::path data = home / "data";
    fs::copy(*prefix_ / "share" / "kadenzo", data);
    fs::copy_file(data / "monitor.drv", data / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::create_directories(settings());
    std::ofstream(settings() / "kadenzo.sed") << "not a driver file";
    const ProgramRun r = run({"--headless", "--script", script("wait 100\n")}, "", data.string());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "kadenzo: can't open the interface driver: kadenzo.sed is damaged or not a driver file\n");
    EXPECT_FALSE(fs::exists(settings() / "kadenzo-midi.log"));
    EXPECT_FALSE(fs::exists(work / "kadenzo-midi.log"));
}

// A named pipe as kadenzo.ini is refused, not waited on: the program starts
// and ends as without the file, and leaves the pipe as it was.
TEST_F(InstalledProgramTest, ANamedPipeAsTheSettingsFileDoesNotHoldTheStart) {
    ASSERT_EQ(run({"--headless", "--script", script("wait 50\n")}).exit_code, 0);  // makes the folder
    std::error_code ec;
    fs::remove(settings() / "kadenzo.ini", ec);
    ASSERT_EQ(::mkfifo((settings() / "kadenzo.ini").c_str(), 0644), 0);
    const ProgramRun r = run({"--headless", "--script", script("wait 50\n")});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(fs::is_fifo(settings() / "kadenzo.ini"));
}

// Help, version and a bad option answer on the terminal without a window and
// before the settings folder is made.
TEST_F(InstalledProgramTest, TerminalOptionsAnswerWithoutAWindow) {
    const struct {
        std::vector<std::string> args;
        int exit_code;
        std::vector<std::string> output_has;
    } cases[] = {
        {{"--help"},
         0,
         {"Usage: kadenzo [options] [document.kdz]\n", "--headless", "--script FILE", "-debug", "-M:D", "--version"}},
        {{"--version"}, 0, {"Kadenzo 2.0\n"}},
        {{"song.kdz", "--version", "-H"}, 0, {"Kadenzo 2.0\n"}},
        {{"--fullscreen", "song.kdz"},
         2,
         {"kadenzo: unknown option --fullscreen (kadenzo --help lists the options)\n"}},
        {{"--script"}, 2, {"kadenzo: --script needs a file name\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        for (const std::string& text : c.output_has) EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
        if (c.exit_code == 2) {
            EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
        }
        EXPECT_FALSE(fs::exists(home / "conf")) << "nothing is created";
        EXPECT_FALSE(fs::exists(work / "kadenzo.ini"));
    }
}

// --version names the driver back ends of this build, in the order of the
// driver files; a build without JACK, ALSA or FluidSynth leaves theirs out.
TEST_F(InstalledProgramTest, VersionNamesTheDriverBackEndsOfThisBuild) {
    const std::pair<const char*, bool> backends[] = {
        {"synth", KADENZO_WITH_FLUIDSYNTH}, {"wavfile", KADENZO_WITH_FLUIDSYNTH}, {"monitor", true},
        {"jack", KADENZO_WITH_JACK},        {"alsa", KADENZO_WITH_ALSA},          {"serial", true},
    };
    std::string expected = "Kadenzo 2.0\nDriver back ends:";
    for (const auto& [name, built] : backends) {
        if (built) expected += std::string(" ") + name;
    }
    const ProgramRun r = run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, expected + "\n");
}

// --sync jack where the transport cannot be had (no JACK server, or a build
// without JACK) is refused in one line, and the run goes on.
TEST_F(InstalledProgramTest, SyncJackThatCannotBeHadIsRefusedInOneLine) {
    const std::string server = "kadenzo-none-" + std::to_string(::getpid());
    const ProgramRun r = run({"--headless", "--sync", "jack", "--script", script("wait 50\n")}, "", "",
                             {"JACK_DEFAULT_SERVER=" + server, "JACK_NO_START_SERVER=1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string why = KADENZO_WITH_JACK ? "No JACK server is running" : "this build has no JACK back end";
    EXPECT_NE(r.output.find("kadenzo: can't follow JACK transport: " + why + "\n"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace kadenzo::test
