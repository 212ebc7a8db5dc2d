// Written MIDI files played by a real MIDI player: FluidSynth's own file
// player renders a format 0 and a format 1 file into a WAV file with the
// program's SoundFont, and aubioonset finds the notes' onsets, each within
// 5 ms of the time the pattern gives it (tempo and meter changes included).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "formats/smf_writer.h"
#include "smf_test_util.h"

namespace kadenzo {
namespace {

constexpr double kToleranceS = 0.005;

// The SoundFont the build chose for the synthesizer (kadenzo.ibk in the run
// directory, the tests' working directory).
std::string soundfont() {
    std::ifstream in(KADENZO_RUN_DIR "/kadenzo.ibk");
    std::string path;
    std::getline(in, path);
    return path;
}

std::vector<double> onsets_of(const std::string& wav) {
    const test::CommandRun run = test::run_command("aubioonset -i '" + wav + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    std::vector<double> out;
    std::istringstream in(run.output);
    for (double t; in >> t;) out.push_back(t);
    return out;
}

TEST(SmfPlayback, FluidSynthPlaysTheNotesAtTheirTimes) {
    test::ScratchDir dir;
    auto ctx = test::make_context();
    for (int p : {0, 1}) test::plain_pattern(*ctx, p);
    // 100 BPM: a quarter lasts 0.6 s. Pattern 0 is 4/4 with a closed hi-hat
    // on every quarter, pattern 1 is 3/4 with one at 0 and one after a
    // beat and a half.
    ctx->settings.tempo = 100;
    ctx->patterns[1].beats_per_measure = 3;
    recompute_all_division_ticks(*ctx);
    for (int p : {0, 1}) ctx->patterns[p].lines[0].key = 42;
    for (int d : {0, 4, 8, 12}) ASSERT_TRUE(insert_note(*ctx, 0, 0, d, 1, 0, false));
    for (int d : {0, 6}) ASSERT_TRUE(insert_note(*ctx, 1, 0, d, 1, 0, false));
    ctx->score.pat[0] = 0;
    ctx->score.pat[1] = 1;
    const std::vector<double> expected{0.0, 0.6, 1.2, 1.8, 2.4, 3.3};

    for (const int layout : {6, 7}) {
        SCOPED_TRACE(smf_layout(layout).name);
        ASSERT_EQ(save_midi(*ctx, layout, "play.mid"), 0);
        const test::CommandRun render =
            test::run_command("fluidsynth -ni -q -F play.wav -r 44100 '" + soundfont() + "' play.mid");
        ASSERT_EQ(render.exit_code, 0) << render.errors;
        const std::vector<double> onsets = onsets_of(dir.file("play.wav"));
        // Every note is heard at its time, and nothing is heard elsewhere.
        for (double t : expected) {
            const bool heard = std::any_of(onsets.begin(), onsets.end(),
                                           [t](double o) { return std::fabs(o - t) <= kToleranceS; });
            EXPECT_TRUE(heard) << "no onset at " << t;
        }
        for (double o : onsets) {
            const bool due = std::any_of(expected.begin(), expected.end(),
                                         [o](double t) { return std::fabs(o - t) <= kToleranceS; });
            EXPECT_TRUE(due) << "an onset at " << o;
        }
    }
}

}  // namespace
}  // namespace kadenzo
