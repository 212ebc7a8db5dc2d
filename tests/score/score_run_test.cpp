// The score page end to end through the real program and the monitor
// driver: two patterns drawn on the pattern page, a score of patterns 1, 2, 1
// and an empty measure painted on the score page, played once (it stops at
// the empty measure) and then looped over a section.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../app/run_program.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = KADENZO_BINARY;
const fs::path kRunDir = KADENZO_RUN_DIR;

// A note on as the monitor logged it: its time and its key.
struct LoggedNote {
    long long us;
    int key;
};

class ScoreRunTest : public ::testing::Test {
protected:
    ScoreRunTest() : dir(test::make_temp_dir()) { fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed"); }
    ~ScoreRunTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the program over the script; false when it did not end cleanly.
    void run(const std::string& text) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << text;
        const test::ProgramRun r = test::run_program({kProgram, "--headless", "--script", path}, dir.string());
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    // The note ons (status 0x90, velocity > 0) of the monitor's log, in order:
    // each line starts with its time, then the kind, the ports and the bytes.
    std::vector<LoggedNote> note_ons() const {
        std::ifstream in(dir / "kadenzo-midi.log");
        std::vector<LoggedNote> out;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            std::size_t kind = 0;
            while (kind < w.size() && w[kind] != "ideal") ++kind;
            if (w.empty() || w[0] == "#" || kind + 4 >= w.size()) continue;
            if (w[kind + 2] == "90" && w[kind + 4] != "00")
                out.push_back({std::stoll(w[0]), std::stoi(w[kind + 3], nullptr, 16)});
        }
        return out;
    }
    static std::vector<int> keys(const std::vector<LoggedNote>& notes) {
        std::vector<int> out;
        for (const LoggedNote& n : notes) out.push_back(n.key);
        return out;
    }

    fs::path dir;
};

// On the pattern page: pattern 1 gets a kick (line 0, key 72) and pattern 2 a
// snare (line 2, key 70), each on division 0. Then the score page at tempo
// 240 (a measure a second) with measures 1..3 painted with patterns 1, 2, 1.
const std::string kDrawAndPaint =
    "key F1\nclick 125 273\n"
    "click 624 321\nclick 125 247\n"
    "key Alt-F2\nwait 200\n"
    "click 690 165\ntype \"240\"\nkey Enter\n"
    "click 140 268\nclick 156 257\nclick 172 268\n";

constexpr int kKick = 0x48;
constexpr int kSnare = 0x46;

TEST_F(ScoreRunTest, APaintedScorePlaysItsMeasuresInOrderAndStopsAtTheFirstEmptyOne) {
    const std::string d = dir.string();
    run(kDrawAndPaint + "wait 100\nshot " + d + "/score.png\nkey Space\nwait 4500\n");
    const std::vector<LoggedNote> notes = note_ons();
    ASSERT_EQ(keys(notes), (std::vector<int>{kKick, kSnare, kKick})) << "measures 1, 2, 3, then the empty one ends it";
    // A measure a second apart (4 beats at 240).
    for (std::size_t i = 1; i < notes.size(); ++i) {
        EXPECT_GT(notes[i].us - notes[i - 1].us, 900'000) << i;
        EXPECT_LT(notes[i].us - notes[i - 1].us, 1'100'000) << i;
    }
    EXPECT_TRUE(fs::exists(dir / "score.png"));
}

TEST_F(ScoreRunTest, JustTheSectionLoopsUntilStopped) {
    // Loop on, the section set to measures 2..3 (which makes the range "just
    // Section"); about four measures played, then stopped.
    run(kDrawAndPaint +
        "key Alt-P\nkey Alt-5\n"
        "click 410 265\ntype \"2\"\nkey Enter\nclick 410 245\ntype \"3\"\nkey Enter\nkey Enter\n"
        "key Space\nwait 4500\nkey Space\nwait 200\n");
    const std::vector<int> played = keys(note_ons());
    ASSERT_GE(played.size(), 4u);
    for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], i % 2 == 0 ? kSnare : kKick) << i;
    std::ifstream in(dir / "kadenzo-midi.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(log.substr(log.rfind('#')), "# closed\n");
}

}  // namespace
}  // namespace kadenzo
