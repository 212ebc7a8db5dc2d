// The driver files the build writes into the run directory (tools/mkdrivers):
// their headers and back ends, the installed kadenzo.sed, kadenzo.ibk, and a
// second build that keeps what the user set up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/driver_header.h"
#include "playback_test_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

// Runs the mkdrivers program on the directory and then on each font path, every argument wrapped
// in single quotes, with standard output discarded. It returns std::system's status, and the tests
// require 0. The font order matters here, since the bank file is expected to name the first listed
// font that exists.
int run_mkdrivers(const fs::path& dir, const std::vector<fs::path>& fonts) {
    std::string command = std::string(MKDRIVERS_PATH) + " '" + dir.string() + "'";
    for (const auto& f : fonts) command += " '" + f.string() + "'";
    command += " > /dev/null";
    return std::system(command.c_str());
}

// Gives the file's first line without its newline. The result is empty when the file is missing or
// empty, so a missing kadenzo.ibk fails the comparison instead of stopping the test.
std::string first_line(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// One row of what a generated driver must hold. `base` is at once the file stem before .drv, the
// header's home name and the back-end name.
struct Expected {
    const char* base;
    uint16_t id;
    const char* description;
    uint8_t outs, ins, synth_kind, com, irq;
    uint16_t base_port;
};

// Each test starts from its own temporary directory, on which mkdrivers has already run once.
class DriverFiles : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = dir_.path() / "gm.sf2";
        write_bytes(font_, {1, 2, 3});
        // The absent font comes first, so the bank file has to pass over a path that does not
        // exist and name gm.sf2. SetUp has just written that file with three placeholder bytes.
        ASSERT_EQ(run_mkdrivers(dir_.path(), {dir_.path() / "absent.sf2", font_}), 0);
    }
    fs::path file(const std::string& name) const { return dir_.path() / name; }

    TempDir dir_;
    fs::path font_;
};

TEST_F(DriverFiles, SixDriversWithTheirSettingsAndBackEnds) {
    const Expected table[] = {
        {"synth", 1, "Built-in GM Synthesizer", 1, 0, 1, 0xFF, 0xFF, 0xFFFF},
        {"wavfile", 2, "Synthesizer to WAV File", 1, 0, 1, 0xFF, 0xFF, 0xFFFF},
        {"jack", 3, "JACK MIDI Ports", 8, 8, 0, 0xFF, 0xFF, 0xFFFF},
        {"alsa", 4, "ALSA Sequencer Ports", 8, 8, 0, 0xFF, 0xFF, 0xFFFF},
        {"serial", 5, "Serial MIDI Interface", 1, 1, 0, 1, 4, 0x3F8},
        {"monitor", 6, "MIDI Monitor File", 16, 8, 0, 0xFF, 0xFF, 0xFFFF},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.base);
        auto path = file(std::string(e.base) + ".drv");
        auto bytes = read_bytes(path);
        EXPECT_TRUE(driver_header_accepted(bytes));
        // A driver file is the header followed by just the back-end name's bytes, with no
        // terminator: synth.drv is DRIVER_HEADER_SIZE + 5 bytes.
        EXPECT_EQ(bytes.size(), DRIVER_HEADER_SIZE + std::string(e.base).size());
        auto f = read_driver_file(path);
        ASSERT_TRUE(f);
        const DriverHeader& h = f->header;
        EXPECT_EQ(fixed_text(h.home_name), e.base);
        EXPECT_EQ(h.kind_flags, 1);
        EXPECT_EQ(h.class_flags, 1);
        EXPECT_EQ(h.driver_id, e.id);
        EXPECT_EQ(fixed_text(h.description), e.description);
        EXPECT_EQ(h.output_port_count, e.outs);
        EXPECT_EQ(h.input_port_count, e.ins);
        EXPECT_EQ(h.synth_kind, e.synth_kind);
        EXPECT_EQ(h.com_port, e.com);
        EXPECT_EQ(h.lpt_port, 0xFF);
        EXPECT_EQ(h.irq, e.irq);
        EXPECT_EQ(h.base_port, e.base_port);
        EXPECT_EQ(f->backend_name, e.base);  // each driver is served by its namesake
        // code_length counts those trailing name bytes, which agrees with the file-size check
        // above.
        EXPECT_EQ(h.code_length, f->backend_name.size());
    }
}

TEST_F(DriverFiles, SynthesizerInstalledAndBankNamesFirstFontPresent) {
    // On a first build, kadenzo.sed is a byte-for-byte copy of synth.drv.
    EXPECT_EQ(read_bytes(file("kadenzo.sed")), read_bytes(file("synth.drv")));
    EXPECT_EQ(first_line(file("kadenzo.ibk")), font_.string());
}

TEST_F(DriverFiles, SecondBuildKeepsTheUsersChoiceAndSettings) {
    // The user set Special 9 on the monitor driver, installed it by copying
    // it to kadenzo.sed, and chose a SoundFont of their own.
    auto monitor = read_driver_file(file("monitor.drv"));
    ASSERT_TRUE(monitor);
    monitor->header.special_value = 9;
    monitor->header.irq = 5;
    // Only the header is rewritten in place, and the copy that follows makes the installed file
    // match the edited monitor.drv.
    ASSERT_TRUE(write_driver_header(file("monitor.drv"), monitor->header));
    fs::copy_file(file("monitor.drv"), file("kadenzo.sed"), fs::copy_options::overwrite_existing);
    fs::path own_font = dir_.path() / "mine.sf2";
    write_bytes(own_font, {4, 5, 6});
    std::ofstream(file("kadenzo.ibk")) << own_font.string() << "\n";

    // The second build gets only gm.sf2, but the bank file names mine.sf2, which still exists, so
    // the bank file must keep it.
    ASSERT_EQ(run_mkdrivers(dir_.path(), {font_}), 0);

    // Both the installed copy and its source must keep the edited special value and IRQ instead of
    // taking the table's defaults again.
    for (const char* name : {"kadenzo.sed", "monitor.drv"}) {
        auto f = read_driver_file(file(name));
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->backend_name, "monitor") << name;
        EXPECT_EQ(f->header.special_value, 9) << name;
        EXPECT_EQ(f->header.irq, 5) << name;
    }
    EXPECT_EQ(first_line(file("kadenzo.ibk")), own_font.string());

    // A bank naming a SoundFont that is gone is pointed at one that exists.
    fs::remove(own_font);
    // Once mine.sf2 is removed, the rebuild points the bank at the first given font that exists.
    ASSERT_EQ(run_mkdrivers(dir_.path(), {font_}), 0);
    EXPECT_EQ(first_line(file("kadenzo.ibk")), font_.string());
}

}  // namespace
}  // namespace kadenzo
