// The offline render through the real program: documents written by the
// test, rendered with --render-wav in a fresh directory with the synthesizer
// installed, and the WAV files checked for their onsets (aubioonset), their
// length in samples, their repeatability and what bad input leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "formats/document_file.h"
#include "program_run_util.h"

namespace kadenzo::test {
namespace {

namespace fs = std::filesystem;

using test::kProgram;
using test::kRunDir;
constexpr int kRate = 48000;

std::vector<uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Frames of a 48 kHz 16-bit stereo WAV file; -1 when the header says otherwise.
int64_t wav_frames(const std::vector<uint8_t>& wav) {
    auto u32 = [&](std::size_t at) {
        return uint32_t{wav[at]} | uint32_t{wav[at + 1]} << 8 | uint32_t{wav[at + 2]} << 16 |
               uint32_t{wav[at + 3]} << 24;
    };
    if (wav.size() < 44 || u32(24) != kRate || wav[22] != 2 || wav[34] != 16) return -1;
    if (u32(40) != wav.size() - 44) return -1;
    return (wav.size() - 44) / 4;
}

class OfflineRenderTest : public ::testing::Test {
protected:
    OfflineRenderTest() : dir(make_temp_dir()) {
        fs::copy_file(kRunDir / "synth.drv", dir / "kadenzo.sed");
        fs::copy_file(kRunDir / "kadenzo.ibk", dir / "kadenzo.ibk");
        ctx = std::make_unique<Context>();
        ctx->settings.tempo = 120;
        for (Pattern& p : ctx->patterns) {
            p.beats_per_measure = 4;
            p.divisions_per_beat = 4;
            p.swing_index = 0;
            for (int i = 0; i < kLineCount; ++i) {
                p.lines[i].channel = 9;
                p.lines[i].key = static_cast<int8_t>(35 + i);
                p.lines[i].port_mask = 1;
            }
        }
    }
    ~OfflineRenderTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Writes the test's document as `name` in the directory.
    void save(const std::string& name) {
        recompute_all_division_ticks(*ctx);
        const fs::path back = fs::current_path();
        fs::current_path(dir);
        ctx->settings.file_name.fill('\0');
        std::copy(name.begin(), name.end(), ctx->settings.file_name.begin());
        const int result = k_save_file(*ctx);
        fs::current_path(back);
        ASSERT_EQ(result, 0);
    }
    ProgramRun render(const std::vector<std::string>& args) {
        std::vector<std::string> all{kProgram};
        all.insert(all.end(), args.begin(), args.end());
        return run_program(all, dir.string());
    }
    void clear_pattern_notes(int p) {
        while (ctx->patterns[p].note_count > 0) delete_note(*ctx, p, 0);
    }
    // Onset times in seconds found by aubioonset.
    std::vector<double> onsets(const std::string& wav) {
        const std::string command = "aubioonset -i '" + (dir / wav).string() + "' -H 16 -B 256 -O phase -t 0.8 -M 0.2 2>/dev/null";
        std::vector<double> out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return out;
        double t = 0;
        while (std::fscanf(pipe, "%lf", &t) == 1) out.push_back(t);
        ::pclose(pipe);
        return out;
    }
    // Every file of the directory, to see that nothing was left behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::unique_ptr<Context> ctx;
};

// Four notes of one short drum sound at known divisions of a 4/4 measure at
// tempo 125, where a division is 120 ms (5760 frames): each onset aubioonset
// finds is within 1 ms of its ideal time. The sound's own attack and the
// detector's delay are taken from a render of the same note alone.
TEST_F(OfflineRenderTest, NotesSoundAtTheirIdealTimes) {
    ctx->settings.tempo = 125;
    ctx->patterns[0].lines[0].key = 37;  // side stick
    auto render_notes = [&](const std::string& name, const std::vector<int>& divisions) {
        clear_pattern_notes(0);
        for (int d : divisions) EXPECT_TRUE(insert_note(*ctx, 0, 0, d, 1, 0, false));
        save(name + ".kdz");
        const ProgramRun run = render({"--render-wav", name + ".wav", "--pattern", "1", name + ".kdz"});
        EXPECT_EQ(run.exit_code, 0) << run.output;
        return onsets(name + ".wav");
    };
    const std::vector<double> reference = render_notes("one", {4});
    ASSERT_EQ(reference.size(), 1u);
    const double delay = reference[0] - 4 * 0.120;
    EXPECT_LT(std::abs(delay), 0.005);

    const std::vector<int> divisions{3, 6, 10, 14};  // the detector needs a moment first
    std::vector<double> found = render_notes("four", divisions);
    ASSERT_EQ(found.size(), 4u) << "in " << dir;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(found[i] - delay, divisions[i] * 0.120, 0.001) << "note " << i;
}

// A score of three empty 4/4 measures at tempo 120, the second with a tempo
// scale of 2: 4 + 2 + 4 beats of half a second, 5 s, 240000 frames; silent,
// so no tail follows.
TEST_F(OfflineRenderTest, ScoreLengthFollowsTheTempoScale) {
    ctx->patterns[1].tempo_scale = 2.0f;
    ctx->score.pat[0] = 0;
    ctx->score.pat[1] = 1;
    ctx->score.pat[2] = 0;
    ctx->score.pat[3] = -1;
    ctx->score.pat[4] = 1;  // after the first empty measure: not played
    save("three.kdz");
    const ProgramRun run = render({"--render-wav", "three.wav", "--layout", "score", "three.kdz"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(wav_frames(bytes_of(dir / "three.wav")), 5 * kRate);
}

// Two renders of one document are the same bytes; with auto fill at 50 %
// the same seed repeats them and another seed changes them.
TEST_F(OfflineRenderTest, RendersRepeatExactlyAndTheSeedPicksTheFill) {
    ctx->settings.auto_fill_enabled = 1;
    ctx->patterns[0].lines[2].fill_percent = 50;
    ctx->patterns[0].lines[2].key = 42;
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    save("fill.kdz");
    auto take = [&](const std::string& out, const std::string& seed) {
        std::vector<std::string> args{"--render-wav", out, "--pattern", "1", "--bars", "4"};
        if (!seed.empty()) args.insert(args.end(), {"--seed", seed});
        args.push_back("fill.kdz");
        const ProgramRun run = render(args);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        return bytes_of(dir / out);
    };
    const auto first = take("a.wav", "");
    EXPECT_GT(wav_frames(first), 8 * kRate);
    EXPECT_EQ(take("b.wav", ""), first);
    EXPECT_EQ(take("c.wav", "7"), take("d.wav", "7"));
    EXPECT_NE(take("e.wav", "7"), first);
}

// Bad input: a one-line message, a non-zero exit, and no file (nor a
// temporary one) left behind.
TEST_F(OfflineRenderTest, BadInputFailsCleanlyAndLeavesNoFile) {
    save("song.kdz");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string bank;  // kadenzo.ibk's line, "" = as installed
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing document", {"--render-wav", "out.wav", "nothing.kdz"}, "", "can't read the document nothing.kdz"},
        {"no document", {"--render-wav", "out.wav"}, "", "needs a document"},
        {"unknown layout", {"--render-wav", "out.wav", "--layout", "tracks", "song.kdz"}, "", "unknown layout \"tracks\""},
        {"bad pattern", {"--render-wav", "out.wav", "--pattern", "51", "song.kdz"}, "", "--pattern needs"},
        {"unwritable file", {"--render-wav", "missing/out.wav", "--pattern", "1", "song.kdz"}, "", "can't write"},
        {"missing SoundFont", {"--render-wav", "out.wav", "--pattern", "1", "song.kdz"}, "/nowhere/none.sf2", "SoundFont"},
        {"empty score", {"--render-wav", "out.wav", "song.kdz"}, "", "nothing to render"},
        {"export layout", {"--render-wav", "out.wav", "--layout", "score-format-0", "song.kdz"}, "", "unknown layout"},
        {"export option", {"--render-wav", "out.wav", "--export-midi", "out.mid", "song.kdz"}, "", "together"},
    };
    const std::string installed_bank = (std::stringstream() << std::ifstream(dir / "kadenzo.ibk").rdbuf()).str();
    for (const Case& c : cases) {
        std::ofstream(dir / "kadenzo.ibk", std::ios::trunc) << (c.bank.empty() ? installed_bank : c.bank + "\n");
        const auto before = files();
        const ProgramRun run = render(c.args);
        EXPECT_NE(run.exit_code, 0) << c.what;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.what << ": " << run.output;
        EXPECT_EQ(files(), before) << c.what;
    }
}

// A forgotten file name does not take the next option as its value, and a
// render or an export follows no tempo source: one line each, exit code 2,
// no file written (none named "--pattern" either), no JACK client made.
TEST_F(OfflineRenderTest, AForgottenFileNameOrASyncIsRefusedWithCodeTwo) {
    save("song.kdz");
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--render-wav", "--pattern", "1", "song.kdz"}, "kadenzo: --render-wav needs a file name\n"},
        {{"--export-midi", "--layout", "score-format-0", "song.kdz"}, "kadenzo: --export-midi needs a file name\n"},
        {{"--render-wav", "out.wav", "--sync", "jack", "song.kdz"},
         "kadenzo: --render-wav and --sync can't be given together\n"},
        {{"--export-midi", "out.mid", "--sync=link", "song.kdz"},
         "kadenzo: --export-midi and --sync can't be given together\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const auto before = files();
        const ProgramRun run = render(c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.output, c.line);
        EXPECT_EQ(files(), before);
    }
}

// The temporary files beside `wav` ("NAME.PID-N.tmp").
std::vector<std::string> temporaries(const std::vector<std::string>& names, const std::string& wav) {
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (n.starts_with(wav + ".") && n.ends_with(".tmp")) out.push_back(n);
    return out;
}

// A long render stopped by SIGINT, SIGTERM or SIGHUP once its temporary file
// exists: one line, a non-zero exit, and nothing left behind. A render that
// exceeds the file-size limit says so in one line and exits 1; a leftover of
// a render that was killed goes with the next render of that name.
TEST_F(OfflineRenderTest, AStoppedOrLimitedRenderSaysWhyAndLeavesNothing) {
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    save("song.kdz");
    const auto before = files();
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        RunningProgram running = start_program(
            {kProgram, "--render-wav", "long.wav", "--pattern", "1", "--bars", "2000", "song.kdz"}, dir.string());
        for (int i = 0; i < 2000 && temporaries(files(), "long.wav").empty(); ++i) ::usleep(5000);
        ASSERT_FALSE(temporaries(files(), "long.wav").empty()) << "the render never began";
        ::kill(running.pid, signal_number);
        const ProgramRun run = finish_program(running);
        EXPECT_EQ(run.exit_code, 128 + signal_number);
        EXPECT_NE(run.output.find("the render was stopped by signal " + std::to_string(signal_number)),
                  std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_EQ(files(), before);
    }

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1 << 20;  // 1 MiB: about 5 s of the render
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    RunningProgram limited =
        start_program({kProgram, "--render-wav", "big.wav", "--pattern", "1", "--bars", "8", "song.kdz"}, dir.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    const ProgramRun run = finish_program(limited);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("can't write to file big.wav: File too large"), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_EQ(files(), before);

    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string leftover = "short.wav." + std::to_string(gone) + "-0.tmp";
    std::ofstream(dir / leftover) << "what a killed render left";
    ASSERT_EQ(render({"--render-wav", "short.wav", "--pattern", "1", "song.kdz"}).exit_code, 0);
    EXPECT_FALSE(fs::exists(dir / leftover));
}

// The instrument bank and its SoundFont are read only when they are regular
// files, the bank with a bound; a damaged SoundFont is named in one line
// (FluidSynth's own lines are not shown). None of these runs may hang.
TEST_F(OfflineRenderTest, TheBankAndItsSoundFontAreReadSafelyAndTheirFaultsNamed) {
    save("song.kdz");
    std::string font;
    std::getline(std::ifstream(dir / "kadenzo.ibk"), font);
    const std::vector<uint8_t> font_bytes = bytes_of(font);
    ASSERT_GT(font_bytes.size(), 100000u);
    std::ofstream(dir / "cut.sf2", std::ios::binary)
        .write(reinterpret_cast<const char*>(font_bytes.data()), 65536);  // a damaged copy
    const struct {
        const char* what;
        std::function<void()> make;
        std::string says;
    } cases[] = {
        {"bank linked to /dev/zero", [&] { fs::create_symlink("/dev/zero", dir / "kadenzo.ibk"); },
         "kadenzo.ibk: not a regular file"},
        {"bank a named pipe", [&] { ASSERT_EQ(::mkfifo((dir / "kadenzo.ibk").c_str(), 0644), 0); },
         "kadenzo.ibk: not a regular file"},
        {"bank longer than a path", [&] { std::ofstream(dir / "kadenzo.ibk") << std::string(100000, 'a'); },
         "kadenzo.ibk: the file is too long"},
        {"SoundFont a named pipe", [&] {
             ASSERT_EQ(::mkfifo((dir / "pipe.sf2").c_str(), 0644), 0);
             std::ofstream(dir / "kadenzo.ibk") << "pipe.sf2\n";
         }, "pipe.sf2 (named in " + (dir / "kadenzo.ibk").string() + "): not a regular file"},
        {"damaged SoundFont", [&] { std::ofstream(dir / "kadenzo.ibk") << "cut.sf2\n"; },
         "the SoundFont " + (dir / "cut.sf2").string() + " is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "kadenzo.ibk");
        c.make();
        const auto before = files();
        const ProgramRun run =
            run_program_within({kProgram, "--render-wav", "out.wav", "--pattern", "1", "song.kdz"}, dir.string(), 30);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_EQ(files(), before);
        fs::remove(dir / "pipe.sf2");
    }
}

}  // namespace
}  // namespace kadenzo::test

namespace kadenzo::test {
namespace {

// A box whose left side (x 169) runs from y1 to y2 in a shot: the notice
// the program opens over a page (one line: 148..214).
bool shows_box_side(const fs::path& png, int y1, int y2) {
    platform::Picture p;
    if (!platform::read_png(png.string(), p).empty()) return false;
    for (int y = y1; y <= y2; ++y) {
        const gfx::Rgb c = p.at(169, 347 - y);
        if (c.r != 0 || c.g != 0 || c.b != 0) return false;
    }
    return true;
}

// "Save Audio File..." in the window writes what --render-wav writes for the
// same document: the score from the score page, three bars of the current
// pattern (with auto fill, drawn from the same seed) from the pattern page;
// each time a box then says "Saved NAME in FOLDER" until a key closes it.
// The Files menu is opened by a click and the entry chosen by a click.
TEST_F(OfflineRenderTest, SaveAudioFileWritesWhatRenderWavWrites) {
    ctx->settings.auto_fill_enabled = 1;
    ctx->patterns[1].lines[2].fill_percent = 50;
    ASSERT_TRUE(insert_note(*ctx, 1, 0, 0, 1, 0, false));
    ASSERT_TRUE(insert_note(*ctx, 0, 1, 4, 1, 0, false));
    ctx->settings.current_pattern = 1;
    ctx->score.pat[0] = 0;
    ctx->score.pat[1] = 1;
    ctx->score.pat[2] = 0;
    save("song.kdz");
    // The window's run needs a driver that opens; the render plays any through the synthesizer.
    fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    const std::string shots = (dir / "shots").string();
    fs::create_directory(shots);
    // Files is the first title (x 40); "     Audio File..." its tenth entry on
    // the pattern page (y 183) and its seventh on the score page (y 228).
    const std::string script =
        "click 40 337\nwait 100\nshot " + shots + "/menu.png\nclick 100 183\nwait 200\n"
        "click 276 121\ntype \"3\"\nkey Enter\ntype \"bars\"\nwait 100\nshot " + shots + "/dialog.png\n"
        "key Enter\nwait 2000\nshot " + shots + "/saved.png\nkey Enter\nwait 200\n"
        "key Alt-F2\nwait 300\nclick 40 337\nwait 100\nclick 100 228\nwait 200\nkey Delete\ntype \"song\"\nkey Enter\n"
        "wait 2000\nkey Enter\nwait 100\n";
    std::ofstream(dir / "session.kds") << script;
    const ProgramRun run = render({"--headless", "--script", (dir / "session.kds").string(), "song.kdz"});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_EQ(render({"--render-wav", "bars-cli.wav", "--pattern", "2", "--bars", "3", "song.kdz"}).exit_code, 0);
    ASSERT_EQ(render({"--render-wav", "song-cli.wav", "song.kdz"}).exit_code, 0);
    const auto bars = bytes_of(dir / "bars.wav");
    EXPECT_GE(wav_frames(bars), 3 * 2 * kRate);  // three bars of 4/4 at 120
    EXPECT_TRUE(bars == bytes_of(dir / "bars-cli.wav"));
    const auto song = bytes_of(dir / "song.wav");
    EXPECT_GE(wav_frames(song), 3 * 2 * kRate);
    EXPECT_TRUE(song == bytes_of(dir / "song-cli.wav"));
    EXPECT_TRUE(shows_box_side(dir / "shots" / "saved.png", 150, 212));
}

// "Save Audio File..." of 2000 bars (minutes of work) stopped from its
// progress box, by Escape or by a click on "Cancel": the render ends there,
// leaves no file nor a temporary one, and the dialog stays open for another
// try. The box is shown with its Cancel button while it renders.
TEST_F(OfflineRenderTest, SaveAudioFileCanBeCancelledFromItsProgressBox) {
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    save("song.kdz");
    fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    const struct {
        const char* what;
        const char* stop;
    } cases[] = {{"Escape", "key Esc\n"}, {"a click on Cancel", "click 360 126\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shots = make_temp_dir();
        // The pattern page's Files menu, "Audio File...", 2000 bars into "long".
        const std::string script =
            "click 40 337\nwait 100\nclick 100 183\nwait 200\nclick 276 121\ntype \"2000\"\nkey Enter\n"
            "type \"long\"\nwait 100\nkey Enter\nwait 500\nshot " + (shots / "rendering.png").string() + "\n" +
            c.stop + "wait 300\nshot " + (shots / "stopped.png").string() + "\nkey Esc\nwait 100\n";
        std::ofstream(dir / "session.kds") << script;
        const ProgramRun run = render({"--headless", "--script", (dir / "session.kds").string(), "song.kdz"});
        fs::remove(dir / "session.kds");
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_FALSE(fs::exists(dir / "long.wav"));
        EXPECT_TRUE(temporaries(files(), "long.wav").empty());
        platform::Picture rendering, stopped;
        ASSERT_EQ(platform::read_png((shots / "rendering.png").string(), rendering), "");
        ASSERT_EQ(platform::read_png((shots / "stopped.png").string(), stopped), "");
        auto black = [](const platform::Picture& p, int x, int y) {
            const gfx::Rgb k = p.at(x, 347 - y);
            return k.r == 0 && k.g == 0 && k.b == 0;
        };
        EXPECT_TRUE(black(rendering, 320, 126) && black(rendering, 400, 126));  // the Cancel button's sides
        EXPECT_TRUE(black(rendering, 200, 150));                                // the progress box's
        EXPECT_FALSE(black(stopped, 200, 150));                                 // gone
        EXPECT_TRUE(black(stopped, 300, 325));  // the dialog's title band: still open
        fs::remove_all(shots);
    }
}

// A termination signal during "Save Audio File..." stops the render at once:
// its temporary file goes, no file is written, and the program ends in
// order, long before the render could have finished.
TEST_F(OfflineRenderTest, ASignalStopsSaveAudioFileAndTheProgramEnds) {
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    save("song.kdz");
    fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "session.kds")
        << "click 40 337\nwait 100\nclick 100 183\nwait 200\nclick 276 121\ntype \"2000\"\nkey Enter\n"
           "type \"long\"\nwait 100\nkey Enter\nwait 600000\n";
    RunningProgram running =
        start_program({kProgram, "--headless", "--script", (dir / "session.kds").string(), "song.kdz"}, dir.string());
    for (int i = 0; i < 2000 && temporaries(files(), "long.wav").empty(); ++i) ::usleep(5000);
    ASSERT_FALSE(temporaries(files(), "long.wav").empty()) << "the render never began";
    ::kill(running.pid, SIGTERM);
    finish_program(running);  // the script alone would run for ten minutes, the render for about one
    EXPECT_FALSE(fs::exists(dir / "long.wav"));
    EXPECT_TRUE(temporaries(files(), "long.wav").empty());
}

// A take of the WAV-file driver and a render of the same document are
// written at one rate, the render's 48 kHz.
TEST_F(OfflineRenderTest, ATakeAndARenderHaveOneRate) {
    ASSERT_TRUE(insert_note(*ctx, 0, 0, 0, 1, 0, false));
    save("song.kdz");
    fs::copy_file(kRunDir / "wavfile.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "session.kds") << "key Space\nwait 500\nkey Space\nwait 300\n";
    ASSERT_EQ(render({"--headless", "--script", (dir / "session.kds").string(), "song.kdz"}).exit_code, 0);
    ASSERT_EQ(render({"--render-wav", "render.wav", "--pattern", "1", "song.kdz"}).exit_code, 0);
    EXPECT_GT(wav_frames(bytes_of(dir / "kadenzo-001.wav")), 0);  // a 48 kHz header whose sizes add up
    EXPECT_GT(wav_frames(bytes_of(dir / "render.wav")), 0);
}

}  // namespace
}  // namespace kadenzo::test
