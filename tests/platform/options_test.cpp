// The platform's options are taken out of the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform_start.h"

namespace kadenzo::platform {
namespace {

// Hands the vector to take_platform_options as argc and argv; in every use here the strings
// pointed at outlive the call.
PlatformOptions take(std::vector<const char*> args) {
    return take_platform_options(static_cast<int>(args.size()), args.data());
}

using Args = std::vector<std::string>;

TEST(PlatformOptions, TakenOutOfTheCommandLine) {
    // Platform options are removed from the arguments, and everything else passes through in
    // order, argv[0] first. A single dash belongs to the program, and --script implies headless in
    // both spellings. After --, everything passes, and -- itself is removed.
    const struct {
        std::vector<const char*> argv;
        bool headless;
        std::string script;
        Args rest;
    } cases[] = {
        {{"kadenzo"}, false, "", {"kadenzo"}},
        {{"kadenzo", "song.kdz", "-H"}, false, "", {"kadenzo", "song.kdz", "-H"}},
        {{"kadenzo", "--headless", "song.kdz"}, true, "", {"kadenzo", "song.kdz"}},
        {{"kadenzo", "--script", "run.kds", "-debug"}, true, "run.kds", {"kadenzo", "-debug"}},
        {{"kadenzo", "--script=run.kds", "/e:2"}, true, "run.kds", {"kadenzo", "/e:2"}},
        {{"kadenzo", "--headless", "--", "a.kdz", "--x=1"}, true, "", {"kadenzo", "a.kdz", "--x=1"}},
        {{"kadenzo", "-headless"}, false, "", {"kadenzo", "-headless"}},  // one dash is the program's
    };
    // Error stays empty in every row, so none of these spellings is refused.
    for (const auto& c : cases) {
        const PlatformOptions o = take(c.argv);
        EXPECT_EQ(o.headless, c.headless);
        EXPECT_EQ(o.script, c.script);
        EXPECT_EQ(o.arguments, c.rest);
        EXPECT_EQ(o.error, "");
    }
}

// The file may be missing as the last word or empty after =, and both are refused.
TEST(PlatformOptions, ScriptWithoutFileIsAnError) {
    EXPECT_NE(take({"kadenzo", "--script"}).error, "");
    EXPECT_NE(take({"kadenzo", "--script="}).error, "");
}

TEST(PlatformOptions, MidiExportTakesAFileAndALayout) {
    // --layout goes with --export-midi. When left out it stays empty and is no error; when given
    // it needs its name; when given without an export it is still recorded but refused.
    const struct {
        std::vector<const char*> argv;
        std::string file, layout;
        Args rest;
        bool error;
    } cases[] = {
        {{"kadenzo", "--export-midi", "a.mid", "--layout", "score-format-0", "s.kdz"}, "a.mid", "score-format-0",
         {"kadenzo", "s.kdz"}, false},
        {{"kadenzo", "s.kdz", "--export-midi=b.mid", "--layout=patterns-format-2"}, "b.mid", "patterns-format-2",
         {"kadenzo", "s.kdz"}, false},
        {{"kadenzo", "--export-midi", "c.mid"}, "c.mid", "", {"kadenzo"}, false},
        {{"kadenzo", "--export-midi"}, "", "", {"kadenzo"}, true},
        {{"kadenzo", "--export-midi="}, "", "", {"kadenzo"}, true},
        {{"kadenzo", "--export-midi", "d.mid", "--layout"}, "d.mid", "", {"kadenzo"}, true},
        {{"kadenzo", "--layout", "score-format-0"}, "", "score-format-0", {"kadenzo"}, true},
    };
    // Headless stays false in every row, whether an export is given or not.
    for (const auto& c : cases) {
        const PlatformOptions o = take(c.argv);
        EXPECT_EQ(o.export_midi, c.file);
        EXPECT_EQ(o.layout, c.layout);
        EXPECT_EQ(o.arguments, c.rest);
        EXPECT_EQ(o.error != "", c.error) << o.error;
        EXPECT_FALSE(o.headless);
    }
}

TEST(PlatformOptions, HelpVersionAndUnknownOptions) {
    // --help leaves error empty even with a file name after it.
    const PlatformOptions help = take({"kadenzo", "--help", "song.kdz"});
    EXPECT_TRUE(help.help);
    EXPECT_FALSE(help.version);
    EXPECT_EQ(help.error, "");
    EXPECT_TRUE(take({"kadenzo", "--version"}).version);
    // The first unknown option is named; the ones after it do not replace it.
    const PlatformOptions bad = take({"kadenzo", "--loud", "--x=1", "a.kdz"});
    // Both unknown options are taken out of the arguments, the = form too, so only the file
    // reaches the program.
    EXPECT_EQ(bad.error, "kadenzo: unknown option --loud (kadenzo --help lists the options)");
    EXPECT_EQ(bad.arguments, (Args{"kadenzo", "a.kdz"}));
}

// The offline render's options, in both spellings; each needs its value.
TEST(PlatformOptions, RenderOptionsTakeTheirValues) {
    // --layout=patterns serves the render as it does the export, and --metronome is a switch with
    // no value. The other options keep their values as text, numbers included.
    const PlatformOptions o = take({"kadenzo", "--render-wav", "out.wav", "--layout=patterns", "--pattern",
                                    "3", "--bars=8", "--seed", "7", "--metronome", "song.kdz"});
    EXPECT_EQ(o.render_wav, "out.wav");
    EXPECT_EQ(o.layout, "patterns");
    EXPECT_EQ(o.pattern, "3");
    EXPECT_EQ(o.bars, "8");
    EXPECT_EQ(o.seed, "7");
    EXPECT_TRUE(o.metronome);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.arguments, (Args{"kadenzo", "song.kdz"}));
    EXPECT_EQ(o.error, "");
    // Each option that takes a value is refused when it ends the line, as is --render-wav with
    // nothing after =.
    for (const char* bad : {"--render-wav", "--layout", "--pattern", "--bars", "--seed", "--render-wav="})
        EXPECT_NE(take({"kadenzo", bad}).error, "") << bad;
}

// A value that begins with "--" is the next option, not the value: the
// value is missing, the option after it still counts as given.
TEST(PlatformOptions, ANextOptionIsNoValue) {
    // The error names the option left without its value, and the option that took its place still
    // keeps its own value. In the third row export_midi is a.mid, while --layout, facing
    // --headless, is refused. For --seed, a bare -- also counts as no value.
    const struct {
        std::vector<const char*> argv;
        std::string error;
        std::string render_wav, export_midi;
    } cases[] = {
        {{"kadenzo", "--render-wav", "--pattern", "1", "doc.kdz"}, "kadenzo: --render-wav needs a file name", "", ""},
        {{"kadenzo", "--export-midi", "--layout", "score-format-0", "doc.kdz"},
         "kadenzo: --export-midi needs a file name", "", ""},
        {{"kadenzo", "--export-midi", "a.mid", "--layout", "--headless"}, "kadenzo: --layout needs a layout name", "",
         "a.mid"},
        {{"kadenzo", "--script", "--headless"}, "kadenzo: --script needs a file name", "", ""},
        {{"kadenzo", "--sync", "--headless"}, "kadenzo: --sync needs link, internal or jack", "", ""},
        {{"kadenzo", "--render-wav=--pattern", "doc.kdz"}, "kadenzo: --render-wav needs a file name", "", ""},
        {{"kadenzo", "--render-wav", "out.wav", "--seed", "--", "doc.kdz"}, "kadenzo: --seed needs a number",
         "out.wav", ""},
    };
    // The rows differ in their first option, so it labels each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv[1]);
        const PlatformOptions o = take(c.argv);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(o.render_wav, c.render_wav);
        EXPECT_EQ(o.export_midi, c.export_midi);
    }
    // The option after the forgotten value is taken as itself.
    const PlatformOptions o = take({"kadenzo", "--render-wav", "--pattern", "1", "doc.kdz"});
    EXPECT_EQ(o.pattern, "1");
    EXPECT_EQ(o.arguments, (Args{"kadenzo", "doc.kdz"}));
    // A value may still begin with one dash.
    EXPECT_EQ(take({"kadenzo", "--render-wav", "-x.wav", "doc.kdz"}).render_wav, "-x.wav");
}

// The export and the render run on their own and follow no tempo source.
TEST(PlatformOptions, SyncDoesNotGoWithTheRenderOrTheExport) {
    // The message names the render or the export together with --sync, whichever order they come
    // in; --sync with --headless is accepted.
    EXPECT_EQ(take({"kadenzo", "--render-wav", "a.wav", "--sync", "jack", "s.kdz"}).error,
              "kadenzo: --render-wav and --sync can't be given together");
    EXPECT_EQ(take({"kadenzo", "--sync=link", "--export-midi", "a.mid", "s.kdz"}).error,
              "kadenzo: --export-midi and --sync can't be given together");
    EXPECT_EQ(take({"kadenzo", "--sync", "jack", "--headless", "s.kdz"}).error, "");
}

// --sync names a tempo source for the run; any other word is an error that
// names it.
TEST(PlatformOptions, SyncTakesLinkInternalOrJack) {
    // The word is matched exactly, so Link is refused. sync still holds the word given, whether
    // refused or not, and a missing word has a message of its own.
    const struct {
        std::vector<const char*> argv;
        std::string sync, error;
    } cases[] = {
        {{"kadenzo", "--sync", "link", "a.kdz"}, "link", ""},
        {{"kadenzo", "--sync=jack"}, "jack", ""},
        {{"kadenzo", "--sync", "internal"}, "internal", ""},
        {{"kadenzo", "--sync", "Link"}, "Link", "kadenzo: --sync takes link, internal or jack, not Link"},
        {{"kadenzo", "--sync=midi"}, "midi", "kadenzo: --sync takes link, internal or jack, not midi"},
        {{"kadenzo", "--sync"}, "", "kadenzo: --sync needs link, internal or jack"},
    };
    for (const auto& c : cases) {
        const PlatformOptions o = take(c.argv);
        EXPECT_EQ(o.sync, c.sync);
        EXPECT_EQ(o.error, c.error);
        EXPECT_FALSE(o.headless);
    }
}

// Each start_platform result replaces the last. With the good script, Esc is waiting after one
// wait(0), and headless points at the same object as platform.
TEST(StartPlatform, HeadlessRunsTheScriptAndBadInputEndsWithCodeTwo) {
    const std::string good = testing::TempDir() + "start_good.kds";
    const std::string bad = testing::TempDir() + "start_bad.kds";
    std::ofstream(good) << "key Esc\n";
    std::ofstream(bad) << "key Esc\nclik 1 2\n";

    PlatformStart start = start_platform(take({"kadenzo", "--script", good.c_str()}), 720, 348);
    ASSERT_NE(start.platform, nullptr);
    ASSERT_EQ(start.headless, start.platform.get());
    start.platform->wait(0);
    Key key;
    ASSERT_TRUE(start.platform->poll_key(key));
    EXPECT_EQ(key, (Key{27, false}));

    start = start_platform(take({"kadenzo", "--script", bad.c_str()}), 720, 348);
    EXPECT_EQ(start.platform, nullptr);
    EXPECT_EQ(start.exit_code, 2);
    EXPECT_EQ(start.message, bad + ":2: unknown command 'clik'");

    // A --script with no file also gives exit code 2 and no platform.
    start = start_platform(take({"kadenzo", "--script"}), 720, 348);
    EXPECT_EQ(start.platform, nullptr);
    EXPECT_EQ(start.exit_code, 2);

    // With no script, the headless platform starts and does not ask to quit by itself.
    start = start_platform(take({"kadenzo", "--headless"}), 720, 348);
    EXPECT_NE(start.headless, nullptr);
    EXPECT_FALSE(start.platform->quit_requested());  // no script: runs until told
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

}  // namespace
}  // namespace kadenzo::platform
