// The settings dialogs in the real program, headless, through the monitor
// driver: swing and tempo scale set in their dialogs change the division
// times a playback logs, a program set is sent when playback starts, and new
// display colours show on the whole screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gfx/framebuffer.h"
#include "program_run_util.h"

namespace kadenzo {
namespace {

using test::kProgram;
using test::ProgramRunTest;

// One event line of the monitor log: its time in microseconds and the
// rest ("ideal <ports> <bytes>"), without the time the send was handed over.
struct Event {
    long us;
    std::string what;
};

std::vector<Event> events(const std::string& log) {
    std::vector<Event> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        std::string what = line.substr(space + 1);
        if (const std::size_t handed = what.find(" handed "); handed != std::string::npos) what.resize(handed);
        out.push_back({std::stol(line.substr(0, space)), what});
    }
    return out;
}

// The times of the note ons sent to port 1 with this status and key ("90 48").
std::vector<long> note_on_times(const std::string& log, const std::string& status_key) {
    std::vector<long> times;
    for (const Event& e : events(log))
        if (e.what.starts_with("ideal 0001 " + status_key) && !e.what.ends_with(" 00")) times.push_back(e.us);
    return times;
}

// Line 0 (key 72) drawn on the first eight divisions of pattern 1; swing
// index 5 (60 %) chosen with Alt-W and tempo scale 2 typed after Alt-G:
// at 120 PPQN each beat is 60 counts (a quarter second at tempo 60), split
// 18, 18, 12, 12.
TEST_F(ProgramRunTest, SwingAndTempoScaleSetInTheirDialogsTimeThePlayback) {
    std::string s;
    for (int d = 0; d < 8; ++d) s += "click " + std::to_string(125 + (233 * d) / 8) + " 273\n";
    s += "key Alt-W\nclick 470 187\nkey Enter\n";
    s += "key Alt-G\nclick 540 172\ntype \"2\"\nkey Enter\nkey Enter\n";
    s += "key Space\nwait 1500\nkey Space\nwait 100\n";
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script(s)}, dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const std::string log = read("kadenzo-midi.log");
    const std::vector<long> times = note_on_times(log, "90 48");
    ASSERT_GE(times.size(), 8u) << log;
    const int counts[] = {18, 18, 12, 12, 18, 18, 12};
    // 120 counts a second; the log keeps whole microseconds.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(times[i + 1] - times[i], counts[i] * 1'000'000L / 120, 2) << "division " << i << "\n" << log;
}

// "Edit Program Sets" (Settings menu) gives row 1 channel 10 and program 1;
// "Use Program Sets" (Options menu) on; playback starts with 0xC9 0x00.
TEST_F(ProgramRunTest, AProgramSetIsSentWhenPlaybackStarts) {
    const std::string s =
        "drag 252 337 260 272\n"
        "click 442 274\ntype \"10\"\nkey Enter\nclick 495 274\ntype \"1\"\nkey Enter\nkey Enter\n"
        "drag 344 337 350 242\n"
        "key Space\nwait 500\nkey Space\nwait 100\n";
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script(s)}, dir.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const std::string log = read("kadenzo-midi.log");
    const std::vector<Event> sent = events(log);
    ASSERT_FALSE(sent.empty()) << log;
    EXPECT_EQ(sent[0].what, "ideal 0001 c9 00") << log;
}

// "Display Colors..." (Display menu): background blue (1) and unused area
// red (4); the page is drawn again in them.
TEST_F(ProgramRunTest, DisplayColorsRepaintTheWholeScreen) {
    const std::string d = dir.string();
    const std::string s =
        "wait 200\nshot " + d + "/before.png\n"
        "drag 432 337 440 167\n"
        "key F2\nclick 257 253\nkey F3\nclick 213 238\nkey Enter\n"
        "wait 300\nshot " + d + "/after.png\n";
    const test::ProgramRun run = test::run_program({kProgram, "--headless", "--script", script(s)}, d);
    ASSERT_EQ(run.exit_code, 0) << run.output;

    const gfx::Framebuffer colours(gfx::DeviceMode{720, 348, 16});
    const platform::Picture before = picture("before.png");
    const platform::Picture after = picture("after.png");
    auto is = [&](const platform::Picture& p, int x, int y, int c) {
        const gfx::Rgb a = p.at(x, 347 - y), b = colours.rgb(static_cast<uint8_t>(c));
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    EXPECT_TRUE(is(before, 300, 322, 7));   // unused area, grey
    EXPECT_TRUE(is(after, 300, 322, 4));    // now red
    EXPECT_TRUE(is(before, 241, 247, 15));  // an empty grid cell, white
    EXPECT_TRUE(is(after, 241, 247, 1));    // now blue
}

}  // namespace
}  // namespace kadenzo
