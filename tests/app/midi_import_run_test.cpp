// The real program run end to end, headless, with the monitor driver: a MIDI
// file chosen and loaded on the MIDI-file load page (Alt-E), then patterns of
// the import played on the pattern page, each at the file's tempo there; the
// page's choice of shared patterns kept from one run to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../files/smf_builder.h"
#include "platform/png_file.h"
#include "run_program.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = KADENZO_BINARY;
const fs::path kRunDir = KADENZO_RUN_DIR;

// Time in microseconds and bytes of each note on the monitor logged.
struct LoggedNote {
    int64_t us;
    std::string bytes;
};

std::vector<LoggedNote> note_ons(const std::string& log) {
    std::vector<LoggedNote> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int64_t us = 0;
        std::string kind, port, status, key, velocity;
        if (!(fields >> us >> kind >> port >> status >> key >> velocity)) continue;
        if (kind == "ideal" && status == "99" && velocity != "00") out.push_back({us, status + " " + key + " " + velocity});
    }
    return out;
}

class MidiImportRunTest : public ::testing::Test {
protected:
    MidiImportRunTest() : dir(test::make_temp_dir()) { fs::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed"); }
    ~MidiImportRunTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    test::ProgramRun run(const std::string& text) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << text;
        return test::run_program({kProgram, "--headless", "--script", path}, dir.string());
    }
    fs::path dir;
};

// On page 4: "View Files...", the name typed, every channel, track 2, "Load".
const std::string kImport =
    "key Alt-E\nwait 100\nclick 85 312\ntype \"song.mid\"\nkey Enter\nwait 100\n"
    "click 373 196\nclick 550 289\nclick 85 275\nwait 200\n";

// A 4/4 file at 480 ticks: 120 beats a minute, 150 from measure 2, 100 from
// measure 3; the bass drum on every beat, the snare on the second beat of
// each measure. Measures of one tempo share a pattern: 0, 1 and 2.
TEST_F(MidiImportRunTest, AnImportedFilePlaysAtItsTempi) {
    test::SmfBytes song(1, 480);
    song.track().time_signature(0, 4, 2, 24).tempo(0, 500000).tempo(3840, 400000).tempo(5760, 600000);
    test::SmfTrackBytes& drums = song.track().name("Drums");
    for (int beat = 0; beat < 24; ++beat) drums.note(beat * 480, 9, 36, 100, 60);
    for (int m = 0; m < 6; ++m) drums.note(m * 1920 + 480, 9, 38, 127, 60);
    put("song.mid", song.bytes());
    const std::string d = dir.string();
    // Pattern 1 (current after the import) plays, then patterns 2 and 3.
    const test::ProgramRun r = run(kImport + "shot " + d + "/imported.png\n"
        "key Space\nwait 1300\nkey Space\nwait 200\n"
        "click 624 321\nkey Space\nwait 1000\nkey Space\nwait 200\n"
        "click 648 321\nkey Space\nwait 1500\nkey Space\nwait 200\n");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string log = read("kadenzo-midi.log");
    const std::vector<LoggedNote> notes = note_ons(log);
    ASSERT_GE(notes.size(), 3u) << log;

    // Every run opens with the bass drum (loudness 2, velocity 99); the snare
    // (loudness 0, velocity 127) sounds with the second bass drum.
    std::vector<int64_t> kicks;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].bytes == "99 24 63") {
            kicks.push_back(notes[i].us);
            continue;
        }
        EXPECT_EQ(notes[i].bytes, "99 26 7f") << i;
        EXPECT_EQ(notes[i].us, notes[i - 1].us) << i;
    }
    // From one bass drum to the next is a beat of the file's tempo there;
    // the gaps between the runs are none of these.
    std::vector<int64_t> beats;
    for (std::size_t i = 1; i < kicks.size(); ++i) {
        const int64_t gap = kicks[i] - kicks[i - 1];
        for (int64_t beat : {500000, 400000, 600000})
            if (gap > beat - 3 && gap < beat + 3) beats.push_back(beat);
    }
    // The runs in order, each with at least two beats.
    std::vector<int64_t> runs;
    std::vector<int> counts;
    for (int64_t beat : beats) {
        if (runs.empty() || runs.back() != beat) {
            runs.push_back(beat);
            counts.push_back(0);
        }
        ++counts.back();
    }
    EXPECT_EQ(runs, (std::vector<int64_t>{500000, 400000, 600000})) << log;
    for (int n : counts) EXPECT_GE(n, 2) << log;
}

// The check box of "Share Patterns" on page 4, and Cancel.
const std::string kShareBox = "click 27 203\nwait 50\n";
const std::string kCancel = "click 85 248\nwait 100\n";

// Colours inside the check box: one when empty, two with the check mark.
int colours_in_share_box(const std::string& png) {
    platform::Picture p;
    EXPECT_EQ(platform::read_png(png, p), "") << png;
    std::vector<uint32_t> seen;
    for (int y = 197; y <= 210; ++y) {
        for (int x = 21; x <= 34; ++x) {
            const gfx::Rgb c = p.at(x, 347 - y);
            const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            if (std::find(seen.begin(), seen.end(), rgb) == seen.end()) seen.push_back(rgb);
        }
    }
    return static_cast<int>(seen.size());
}

// Turned off in one run, the choice is off in the next (kadenzo.ini keeps
// it); turned on again, the file is as an older program wrote it.
TEST_F(MidiImportRunTest, TheShareChoiceIsKeptForTheNextRun) {
    const std::string d = dir.string();
    test::ProgramRun r = run("key Alt-E\nwait 100\nshot " + d + "/first.png\n" + kShareBox + kCancel);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(colours_in_share_box(d + "/first.png"), 2);
    const std::string ini = read("kadenzo.ini");
    ASSERT_EQ(ini.size(), 10u);
    EXPECT_EQ(ini[8], 1);

    r = run("key Alt-E\nwait 100\nshot " + d + "/second.png\n" + kShareBox + kCancel);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(colours_in_share_box(d + "/second.png"), 1);
    EXPECT_EQ(read("kadenzo.ini").size(), 6u);
}

}  // namespace
}  // namespace kadenzo
