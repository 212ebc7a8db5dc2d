// The playback settings dialogs driven by scripted clicks and keys, on the
// pattern page's rig (a recording driver, the clock counted by hand): what
// each stores on "OK" and keeps on "Cancel", the limits of its cells, what
// "Send" sends, how the page opens them, and what a playback that runs meanwhile
// picks up.
#include "dialogs/settings/settings_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../pattern/pattern_page_test_util.h"
#include "doubles/manual_tempo_source.h"
#include "model/division_ticks.h"
#include "engine/clock_engine.h"
#include "engine/clock_sync.h"
#include "engine/transport.h"

namespace kadenzo {
namespace {

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string click(int x, int y) { return "click " + at(x, y) + "\n"; }
// Types a number into a cell and ends the entry with Enter.
std::string enter(int x, int y, const std::string& number) { return click(x, y) + "type \"" + number + "\"\nkey Enter\n"; }

std::vector<int> ticks_of(const Pattern& p) {
    return std::vector<int>(p.division_ticks.begin(), p.division_ticks.begin() + p.divisions_per_beat);
}

class SettingsDialogsTest : public pattern::test::PatternPageTest {
protected:
    SettingsDialogsTest() {
        ui::PageDialogs d;
        d.swing = [](ui::ProgramToolkit& t) { return swing_dialog(t, t.ctx.settings.current_pattern); };
        d.scalings = [](ui::ProgramToolkit& t) { return scalings_dialog(t, t.ctx.settings.current_pattern); };
        d.loudness = [](ui::ProgramToolkit& t) { return loudness_dialog(t); };
        d.program_sets = [this](ui::ProgramToolkit& t) { return program_sets_dialog(t, *pb, t.ctx.settings.current_pattern); };
        d.metronome = [](ui::ProgramToolkit& t) { return metronome_dialog(t); };
        d.clock = [this](ui::ProgramToolkit& t) { return clock_dialog(t, *pb); };
        pattern::PageServices services;
        services.answer_quit_request = [] { throw SessionEnded{}; };
        page = std::make_unique<pattern::PatternPage>(*tk, *pb, services, d);
        recompute_all_division_ticks(*ctx);
    }
    // Runs one dialog over a script; the script's end reads as Esc.
    template <class Fn>
    int dialog(const std::string& text, Fn open) {
        platform::ScriptParse parsed = platform::parse_script(text + "wait 20\n", "test");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        platform.run_script(parsed.script);
        platform.clear_quit_request();
        ctx->settings.work_changed = 0;
        return open();
    }
    // Two-byte messages the driver accepted since the last call, with their ports.
    std::vector<std::pair<std::vector<uint8_t>, int>> sent_2() {
        std::vector<std::pair<std::vector<uint8_t>, int>> out;
        for (const auto& call : rig_.last()->calls())
            if (call.result == 1 && call.code == drivers::DRV_SEND_2) out.emplace_back(call.bytes, call.port_mask);
        return out;
    }
    // Counts the hand clock until the next division is played: its length in counts.
    int next_division() {
        ClockEngine& e = pb->engine;
        const uint32_t from = e.counters.clock_count;
        for (int n = 0; n < 100000; ++n) {
            const bool raised = clock_interrupt(e, clock_count_time_ns(e, e.counters.clock_count + 1));
            poll_playback(*pb);
            if (raised) return static_cast<int>(e.counters.clock_count - from);
        }
        ADD_FAILURE() << "no division became due";
        return 0;
    }
};

// --- "Select Clock / Timebase" ---

std::string ppqn(int i) { return click(445, 265 - 15 * i); }
const std::string kExternal = click(230, 218);
const std::string kInternal = click(230, 242);

struct ClockCase {
    const char* what;
    int timebase, tempo;
    bool fine;  // a pattern with 32 divisions per beat
    std::string script;
    int source, index, new_tempo, flags;
};

TEST_F(SettingsDialogsTest, ClockAndTimebase) {
    const ClockCase cases[] = {
        {"480 to 24 PPQN lifts tempo 8 to 48", 11, 8, false, ppqn(0) + "key Enter\n", 0, 0, 48, 8},
        {"a tempo inside the limits stays", 4, 60, false, ppqn(11) + "key Enter\n", 0, 11, 60, 8},
        {"external clock runs at 24 PPQN", 4, 60, false, kExternal + "key Enter\n", 1, 0, 60, 8},
        {"the PPQN column is off on the external clock", 4, 60, false, kExternal + ppqn(5) + click(450, 73), 1, 0, 60, 8},
        {"internal clock turns it on again", 4, 60, false, kExternal + kInternal + ppqn(9) + "key Enter\n", 0, 9, 60, 8},
        {"32 divisions: no external clock", 4, 60, true, kExternal + "key Enter\n", 0, 4, 60, 8},
        {"32 divisions: no 24 PPQN", 4, 60, true, ppqn(0) + "key Enter\n", 0, 4, 60, 8},
        {"32 divisions: 480 PPQN is fine", 4, 60, true, ppqn(11) + "key Enter\n", 0, 11, 60, 8},
        {"Cancel keeps everything", 11, 8, false, ppqn(0) + click(270, 73), 0, 11, 8, 0},
        {"Esc keeps everything", 4, 60, false, kExternal + "key Esc\n", 0, 4, 60, 0},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        Settings& s = ctx->settings;
        s.clock_source = 0, s.timebase_index = static_cast<int16_t>(c.timebase), s.tempo = static_cast<int16_t>(c.tempo);
        ctx->patterns[7].beats_per_measure = c.fine ? 2 : 4;
        ctx->patterns[7].divisions_per_beat = c.fine ? 32 : 4;
        recompute_all_division_ticks(*ctx);
        EXPECT_EQ(dialog(c.script, [&] { return clock_dialog(*tk, *pb); }), c.flags);
        EXPECT_EQ(s.clock_source, c.source);
        EXPECT_EQ(s.timebase_index, c.index);
        EXPECT_EQ(s.tempo, c.new_tempo);
        EXPECT_EQ(s.work_changed, c.flags ? 1 : 0);
        // Every pattern's divisions follow the timebase, and the clock its rate.
        EXPECT_EQ(ctx->patterns[0].division_ticks[0], kTimebases[c.index].ppqn / 4);
        if (c.flags) {
            EXPECT_EQ(pb->engine.counts_per_minute, kTimebases[c.index].ppqn * c.new_tempo);
        }
    }
}

// Link and JACK transport: a source that opens is taken and kept in
// kadenzo.ini (the document's clock field stays internal); one that is
// refused keeps the dialog open and the source before it.
TEST_F(SettingsDialogsTest, ClockFollowsLinkOrJackTransport) {
    std::vector<ClockSync> kept;
    pb->sync.keep = [&](ClockSync c, bool) { kept.push_back(c); };
    pb->sync.open = [](ClockSync c, double, std::function<void()>, std::string& reason)
        -> std::unique_ptr<drivers::TempoSource> {
        if (c == ClockSync::jack) {
            reason = "No JACK server is running";
            return nullptr;
        }
        return std::make_unique<drivers::ManualTempoSource>();
    };
    const std::string link = click(230, 194), jack = click(230, 170);
    Settings& s = ctx->settings;
    s.clock_source = 1;
    auto run = [&](const std::string& script) { return dialog(script, [&] { return clock_dialog(*tk, *pb); }); };
    EXPECT_EQ(run(link + "key Enter\n"), 8);
    EXPECT_EQ(pb->sync.choice, ClockSync::link);
    EXPECT_TRUE(clock_synced(*pb));
    EXPECT_EQ(s.clock_source, 0);
    EXPECT_EQ(kept, std::vector<ClockSync>{ClockSync::link});

    EXPECT_EQ(run(jack + "key Enter\nkey Esc\n"), 0);  // refused: still open until Esc
    EXPECT_EQ(pb->sync.choice, ClockSync::link);
    EXPECT_EQ(kept.size(), 1u);

    EXPECT_EQ(run(click(230, 242) + "key Enter\n"), 8);
    EXPECT_FALSE(clock_synced(*pb));
    EXPECT_EQ(kept, (std::vector<ClockSync>{ClockSync::link, ClockSync::none}));
}

// "Timebase Master" means something under the JACK transport alone: there a
// click turns it off, the transport opens already knowing it (so Kadenzo
// never registers), and the choice is kept with the source; elsewhere a
// click changes nothing.
TEST_F(SettingsDialogsTest, TimebaseMasterIsAChoiceUnderTheJackTransport) {
    std::vector<std::pair<ClockSync, bool>> kept;
    std::vector<bool> master_at_open;
    pb->sync.keep = [&](ClockSync c, bool master) { kept.emplace_back(c, master); };
    pb->sync.open = [&](ClockSync, double, std::function<void()>, std::string&) -> std::unique_ptr<drivers::TempoSource> {
        master_at_open.push_back(pb->sync.timebase_master);
        return std::make_unique<drivers::ManualTempoSource>();
    };
    const std::string link = click(230, 194), jack = click(230, 170), master = click(253, 107);
    auto run = [&](const std::string& script) { return dialog(script, [&] { return clock_dialog(*tk, *pb); }); };
    ASSERT_TRUE(pb->sync.timebase_master);
    EXPECT_EQ(run(link + master + "key Enter\n"), 8);  // greyed under Link
    EXPECT_TRUE(pb->sync.timebase_master);
    EXPECT_EQ(run(jack + master + "key Enter\n"), 8);
    EXPECT_FALSE(pb->sync.timebase_master);
    EXPECT_EQ(master_at_open, (std::vector<bool>{true, false}));
    EXPECT_EQ(kept, (std::vector<std::pair<ClockSync, bool>>{{ClockSync::link, true}, {ClockSync::jack, false}}));
    EXPECT_EQ(run(master + "key Esc\n"), 0);  // Cancel keeps it off
    EXPECT_FALSE(pb->sync.timebase_master);
    EXPECT_EQ(run(master + "key Enter\n"), 8);  // on again, the transport left open
    EXPECT_TRUE(pb->sync.timebase_master);
    EXPECT_EQ(master_at_open.size(), 2u);
    EXPECT_EQ(kept.back(), std::make_pair(ClockSync::jack, true));
}

// --- "Edit Pattern Scalings" ---

std::string scalings_pattern(int i) { return click(157 + 24 * (i % 5), 242 - 15 * (i / 5)); }

TEST_F(SettingsDialogsTest, ScalingsAreClampedAndStoredPerPattern) {
    struct Case {
        std::string typed;
        float scale;
        int first_ticks;  // at 120 PPQN with 4 divisions; -1 not checked
    };
    const Case cases[] = {{"0", 0.001f, -1}, {"150", 99.999f, -1}, {"2", 2.0f, 15}, {"0.5", 0.5f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(dialog(enter(540, 172, c.typed) + "key Enter\n", [&] { return scalings_dialog(*tk, 0); }), 32);
        EXPECT_EQ(ctx->patterns[0].tempo_scale, c.scale);
        if (c.first_ticks >= 0) {
            EXPECT_EQ(ctx->patterns[0].division_ticks[0], c.first_ticks);
        }
        EXPECT_EQ(ctx->settings.work_changed, 1);
    }

    // Another pattern picked in the column; the values it had are kept apart.
    EXPECT_EQ(dialog(scalings_pattern(3) + enter(540, 232, "-200") + enter(540, 202, "45") + scalings_pattern(0) +
                         enter(540, 232, "12") + click(430, 73),
                     [&] { return scalings_dialog(*tk, 0); }),
              32);
    EXPECT_EQ(ctx->patterns[3].key_transpose, -127);
    EXPECT_EQ(ctx->patterns[3].loudness_offset, 45);
    EXPECT_EQ(ctx->patterns[0].key_transpose, 12);
    EXPECT_EQ(ctx->patterns[0].loudness_offset, 0);

    EXPECT_EQ(dialog(enter(540, 232, "99") + click(290, 73), [&] { return scalings_dialog(*tk, 0); }), 0);
    EXPECT_EQ(ctx->patterns[0].key_transpose, 12);
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

// --- "Swing Settings" ---

std::string swing(int k) { return at(470, 262 - 15 * k); }
std::string swing_pattern(int i) { return click(157 + 24 * (i % 5), 252 - 15 * (i / 5)); }

TEST_F(SettingsDialogsTest, SwingIndexesAndTable) {
    // A right click edits the table entry: 95 is held to 90.
    EXPECT_EQ(dialog("rclick " + swing(0) + "\ntype \"95\"\nkey Enter\nclick " + swing(5) + "\n" + swing_pattern(2) +
                         "click " + swing(10) + "\nkey Enter\n",
                     [&] { return swing_dialog(*tk, 0); }),
              0);
    EXPECT_EQ(ctx->settings.swing_table[0], 90);
    EXPECT_EQ(ctx->patterns[0].swing_index, 5);
    EXPECT_EQ(ctx->patterns[2].swing_index, 10);
    EXPECT_EQ(ticks_of(ctx->patterns[0]), (std::vector<int>{36, 36, 24, 24}));  // 60 % at 120 PPQN
    EXPECT_EQ(ticks_of(ctx->patterns[2]), (std::vector<int>{42, 42, 18, 18}));  // 70 %
    EXPECT_EQ(ctx->settings.work_changed, 1);

    // An edited entry changes every pattern that uses it; typed below 10 it is held to 10.
    EXPECT_EQ(dialog("rclick " + swing(5) + "\ntype \"5\"\nkey Enter\nkey Enter\n", [&] { return swing_dialog(*tk, 2); }), 0);
    EXPECT_EQ(ctx->settings.swing_table[5], 10);
    EXPECT_EQ(ticks_of(ctx->patterns[0]), (std::vector<int>{6, 6, 54, 54}));

    EXPECT_EQ(dialog("click " + swing(1) + "\nrclick " + swing(1) + "\ntype \"80\"\nkey Enter\nkey Esc\n",
                     [&] { return swing_dialog(*tk, 0); }),
              0);
    EXPECT_EQ(ctx->patterns[0].swing_index, 5);
    EXPECT_EQ(ctx->settings.swing_table[1], 52);
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

// A playback that runs while the swing changes plays the next divisions
// with the new lengths.
TEST_F(SettingsDialogsTest, APlaybackPicksUpANewSwingAtTheNextDivision) {
    ctx->settings.current_page = 0;
    transport(*pb, TransportCommand::play_stop);
    ASSERT_EQ(ctx->rt.playing, 1);
    EXPECT_EQ(next_division(), 30);
    EXPECT_EQ(dialog("click " + swing(5) + "\nkey Enter\n", [&] { return swing_dialog(*tk, 0); }), 0);
    next_division();  // division 2, scheduled before the change
    std::vector<int> lengths;
    for (int i = 0; i < 4; ++i) lengths.push_back(next_division());
    EXPECT_EQ(lengths, (std::vector<int>{24, 24, 36, 36}));
    transport(*pb, TransportCommand::play_stop);
}

// --- "Loudness Information" ---

TEST_F(SettingsDialogsTest, LoudnessLevelsColoursAndPatterns) {
    const std::string script = click(110, 268 - 16 * 3) + click(250 + 44 * 1, 268 - 15 * 2) + click(460 + 44 * 1, 268 - 15 * 1) +
                               enter(170, 268, "200") + click(67, 268 - 16 * 9) + click(250, 268) + "key Enter\n";
    EXPECT_EQ(dialog(script, [&] { return loudness_dialog(*tk); }), 20);
    const Settings& s = ctx->settings;
    EXPECT_EQ(s.loudness_color[3], 9);
    EXPECT_EQ(s.loudness_pattern[3], 5);
    EXPECT_EQ(s.loudness_table[0], 127);
    EXPECT_EQ(s.loudness_color[9], 0);
    EXPECT_EQ(s.work_changed, 1);

    ctx->settings.line_info_mode = 3;  // the line column shows auto-fill swatches
    EXPECT_EQ(dialog(enter(170, 268 - 16, "64") + "key Enter\n", [&] { return loudness_dialog(*tk); }), 22);
    EXPECT_EQ(s.loudness_table[1], 64);
    EXPECT_EQ(dialog(enter(170, 268 - 16, "10") + click(270, 58), [&] { return loudness_dialog(*tk); }), 0);
    EXPECT_EQ(s.loudness_table[1], 64);
}

// --- "Edit Program Sets" ---

std::string cell(int row, int column) { return at(std::array{392, 442, 495}[column], 274 - 13 * row); }
std::string set_cell(int row, int column, const std::string& n) { return "click " + cell(row, column) + "\ntype \"" + n + "\"\nkey Enter\n"; }

TEST_F(SettingsDialogsTest, ProgramSetsSendStoreAndClear) {
    // Row 1: channel 10, program 1; row 2: port 3, program 128; "Send" (it
    // stays pressed a moment), then "OK".
    const std::string script = set_cell(0, 1, "10") + set_cell(0, 2, "1") + set_cell(1, 0, "3") + set_cell(1, 2, "200") +
                               click(235, 43) + "wait 300\n" + click(580, 43);
    EXPECT_EQ(dialog(script, [&] { return program_sets_dialog(*tk, *pb, 0); }), 32);
    using Sent2 = std::vector<std::pair<std::vector<uint8_t>, int>>;
    EXPECT_EQ(sent_2(), (Sent2{{{0xC9, 0x00}, 1}, {{0xC1, 0x7F}, 4}}));
    const auto& set = ctx->patterns[0].program_set;
    EXPECT_EQ(set[0].port_mask, 1);
    EXPECT_EQ(set[0].status, 0xC9);
    EXPECT_EQ(set[0].program, 0);
    EXPECT_EQ(set[1].port_mask, 4);
    EXPECT_EQ(set[1].program, 127);
    EXPECT_EQ(set[2].program, 255);
    EXPECT_EQ(ctx->settings.work_changed, 1);

    // A port past the interface's 8 is held to 8; "Clear" empties the set.
    EXPECT_EQ(dialog(set_cell(3, 0, "12") + "key Enter\n", [&] { return program_sets_dialog(*tk, *pb, 0); }), 32);
    EXPECT_EQ(set[3].port_mask, 1 << 7);
    EXPECT_EQ(dialog(click(325, 43) + "key Enter\n", [&] { return program_sets_dialog(*tk, *pb, 0); }), 32);
    for (int r = 0; r < kProgramSetSize; ++r) {
        EXPECT_EQ(set[r].port_mask, 1);
        EXPECT_EQ(set[r].status, 0xC0 | r);
        EXPECT_EQ(set[r].program, 255);
    }
    EXPECT_EQ(dialog(set_cell(0, 2, "5") + click(480, 43), [&] { return program_sets_dialog(*tk, *pb, 0); }), 0);
    EXPECT_EQ(set[0].program, 255);
}

TEST_F(SettingsDialogsTest, SendDoesNothingWithoutADriver) {
    ctx->drv.driver_ready = 0;
    const std::size_t before = sent_2().size();
    EXPECT_EQ(dialog(set_cell(0, 2, "1") + click(235, 43) + "key Esc\n", [&] { return program_sets_dialog(*tk, *pb, 0); }), 0);
    EXPECT_EQ(sent_2().size(), before);
}

// --- "MIDI Metronome Settings" ---

TEST_F(SettingsDialogsTest, MetronomeSettings) {
    ctx->drv.records[ctx->drv.active_driver].output_port_count = 2;
    EXPECT_EQ(dialog(click(268, 242) + enter(400, 212, "3") + enter(400, 192, "10") + enter(400, 172, "200") +
                         enter(400, 152, "90") + "key Enter\n",
                     [&] { return metronome_dialog(*tk); }),
              0);
    const MetronomeSettings& m = ctx->metronome;
    EXPECT_EQ(m.metronome_on, 1);
    EXPECT_EQ(m.metronome_ports, 2);  // port 3 held to the interface's 2
    EXPECT_EQ(m.metronome_channel, 9);
    EXPECT_EQ(m.metronome_key, 127);
    EXPECT_EQ(m.metronome_velocity, 90);
    EXPECT_EQ(ctx->settings.work_changed, 1);

    EXPECT_EQ(dialog(click(268, 242) + enter(400, 192, "1") + click(290, 123), [&] { return metronome_dialog(*tk); }), 0);
    EXPECT_EQ(m.metronome_on, 1);
    EXPECT_EQ(m.metronome_channel, 9);
    EXPECT_EQ(ctx->settings.work_changed, 0);
}

// --- Opened from the pattern page ---

TEST_F(SettingsDialogsTest, ThePatternPageOpensThemFromKeysAndRightClicks) {
    ctx->settings.current_pattern = 1;
    run("key Alt-W\nclick " + swing(3) + "\nkey Enter\n");
    EXPECT_EQ(ctx->patterns[1].swing_index, 3);

    // A right click on a pattern button: the scalings of the current pattern.
    run("rclick 624 321\n" + enter(540, 232, "7") + "key Enter\n");
    EXPECT_EQ(ctx->patterns[1].key_transpose, 7);
    run("key Alt-G\n" + enter(540, 202, "-9") + "key Enter\n");
    EXPECT_EQ(ctx->patterns[1].loudness_offset, -9);

    // A right click on a loudness swatch, and Alt-V: the loudness levels.
    run("rclick 627 120\n" + enter(170, 268, "100") + "key Enter\n");
    EXPECT_EQ(ctx->settings.loudness_table[0], 100);
    run("key Alt-V\n" + enter(170, 268, "90") + "key Enter\n");
    EXPECT_EQ(ctx->settings.loudness_table[0], 90);
}

}  // namespace
}  // namespace kadenzo
