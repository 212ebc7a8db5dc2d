// The four MIDI set-up dialogs on an interface with 4 outputs and 2 inputs:
// what OK stores, what reaches the driver, the ports the interface lacks,
// and the rules of "External MIDI Control".
#include <gtest/gtest.h>

#include "dialogs/interface/midi_dialogs.h"
#include "interface_test_util.h"
#include "engine/midi_setup.h"

namespace kadenzo::iface::test {
namespace {

// A test fixture whose interface has 4 outputs and 2 inputs, so port buttons past those counts can
// be checked as refused.
class MidiDialogsTest : public InterfaceTest {
protected:
    MidiDialogsTest() {
        put("kadenzo.sed", {.home = "rec", .id = 3, .description = "Ports", .outputs = 4, .inputs = 2});
        load_interface(*ctx, pb->manager, dir());
        EXPECT_EQ(ctx->drv.driver_ready, 1);
        // Loading the interface already makes driver calls, so the count is taken here and each
        // test sees only the calls its own dialog caused.
        seen_ = rig_.last()->calls().size();
    }
    // The driver calls since the last look.
    std::vector<drivers::RecordedCall> calls() {
        // Returns the calls after `seen_` and moves `seen_` to the end, so a second call with
        // nothing new returns an empty list; with 5 calls at set-up and 7 now, it returns calls 5
        // and 6.
        const auto all = rig_.last()->calls();
        std::vector<drivers::RecordedCall> out(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    template <class Dialog>
    int run(const std::string& script, Dialog dialog) {
        // The script is queued before the dialog opens, and the dialog's own loop then consumes
        // the queued clicks and keys.
        play(script);
        return dialog(*tk);
    }
    int input_port(const std::string& s) {
        return run(s, [this](ui::ProgramToolkit& t) { return input_port_dialog(t, pb->manager); });
    }
    int thru(const std::string& s) {
        return run(s, [this](ui::ProgramToolkit& t) { return thru_dialog(t, pb->manager); });
    }
    // Port k's button in the input and thru dialogs; their OK buttons.
    static std::string input_port_button(int k) { return click(291 + 44 * (k % 4), 184 - 22 * (k / 4)); }
    // Four buttons per row, each row 22 pixels higher; thru port 5 is at x 291 + 44 = 335, y 208 -
    // 22 = 186.
    static std::string thru_port_button(int k) { return click(291 + 44 * (k % 4), 208 - 22 * (k / 4)); }
    static constexpr const char* kInputOk = "click 420 128\n";
    static constexpr const char* kThruOk = "click 420 98\n";

    std::size_t seen_ = 0;
};

TEST_F(MidiDialogsTest, InputPortTurnsTheOldPortOffAndTheNewOneOn) {
    // Port 5 is beyond the interface's two inputs: the click does nothing.
    input_port(input_port_button(4) + input_port_button(1) + kInputOk);
    // Ports are held as bit masks: port index 1 is 1 << 1 = 2, and the default first port is 1.
    EXPECT_EQ(ctx->mctrl.input_ports, 2);
    EXPECT_EQ(ctx->settings.work_changed, 1);
    const auto c = calls();
    ASSERT_EQ(c.size(), 2u);
    // The old port is switched off before the new one is switched on.
    EXPECT_EQ(c[0].code, drivers::DRV_INPUT_OFF);
    EXPECT_EQ(c[0].port_mask, 1);
    EXPECT_EQ(c[1].code, drivers::DRV_INPUT_ON);
    EXPECT_EQ(c[1].port_mask, 2);
}

TEST_F(MidiDialogsTest, CancelAndEscapeChangeNothing) {
    // At y 128 the click at x 300 cancels, while the one at x 420 is OK.
    input_port(input_port_button(1) + "click 300 128\n");
    thru(thru_port_button(2) + "key Esc\n");
    run("click 258 197\nkey Esc\n", [](ui::ProgramToolkit& t) { return start_stop_dialog(t); });
    run("click 340 219\nkey Esc\n", [](ui::ProgramToolkit& t) { return control_dialog(t); });
    const MidiControl defaults;
    EXPECT_EQ(ctx->mctrl.input_ports, 1);
    EXPECT_EQ(ctx->mctrl.thru_ports, 1);
    EXPECT_EQ(ctx->mctrl.send_start_stop, 0);
    EXPECT_EQ(ctx->mctrl.control_type, defaults.control_type);
    EXPECT_EQ(ctx->mctrl.control_number, defaults.control_number);
    // Because every dialog is left without OK, nothing is stored, nothing is marked changed and
    // the driver gets no call.
    EXPECT_EQ(ctx->settings.work_changed, 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(MidiDialogsTest, ThruReachesTheDriverWithThePortsTheInterfaceHas) {
    // Port 1 off, port 3 on, port 6 (beyond the 4 outputs) refused.
    thru("click 244 249\n" + thru_port_button(0) + thru_port_button(2) + thru_port_button(5) + kThruOk);
    // The first click at 244 249 enables thru; `arg1` below carries that flag.
    EXPECT_EQ(ctx->mctrl.thru_enabled, 1);
    // Starting from mask 1, port 0 toggles off (0) and port 2 toggles on (4), while port 5 exceeds
    // the outputs and leaves 4.
    EXPECT_EQ(ctx->mctrl.thru_ports, 4);
    const auto c = calls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].code, drivers::DRV_SET_THRU);
    EXPECT_EQ(c[0].arg1, 1);
    EXPECT_EQ(c[0].port_mask, 4);
}

TEST_F(MidiDialogsTest, StartStopTogglesAreStored) {
    // The toggle at y 197 is clicked once, and the one at y 177 is clicked twice, so it ends where
    // it began.
    run("click 258 197\nclick 258 177\nclick 258 177\nclick 420 148\n",
        [](ui::ProgramToolkit& t) { return start_stop_dialog(t); });
    EXPECT_EQ(ctx->mctrl.send_start_stop, 1);
    EXPECT_EQ(ctx->mctrl.receive_start_stop, 0);
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

// Rows: 0 Play On/Off, 1 Pattern Select, 2 Increment, 3 Decrement, 4 Tempo;
// type columns Key, Sw, Ctl, Prg at x 290, 340, 390, 440.
std::string radio(int f, int t) {
    constexpr int kX[] = {290, 340, 390, 440};
    // Rows rise by 22 pixels, so `radio(2, 3)` clicks at 440 175.
    return "click " + std::to_string(kX[t]) + " " + std::to_string(219 - 22 * f) + "\n";
}
std::string channel_cell(int f) { return "click 500 " + std::to_string(219 - 22 * f) + "\n"; }
std::string number_cell(int f) { return "click 564 " + std::to_string(219 - 22 * f) + "\n"; }

TEST_F(MidiDialogsTest, ExternalControlTypesChannelsAndNumbersFollowTheirRules) {
    const std::string script =
        radio(0, 1) +                                   // Play On/Off: Sw, 37 clamps to 64 at once
        radio(1, 2) +                                   // Pattern Select has no Ctl: nothing
        radio(2, 3) + number_cell(2) + "type \"200\"\nkey Enter\n" +  // Increment: Prg, 200 -> 128
        channel_cell(3) + "type \"20\"\nkey Enter\n" +  // Decrement on channel 16
        number_cell(4) + "type \"40\"\nkey Enter\n" +   // Tempo: Ctl only, 40 -> 31
        "click 420 88\n";
    run(script, [](ui::ProgramToolkit& t) { return control_dialog(t); });
    const MidiControl& m = ctx->mctrl;
    // Type values follow the column order: Key 0, Sw 1, Ctl 2, Prg 3. Pattern Select keeps 0
    // because Ctl was refused.
    EXPECT_EQ(m.control_type, (std::array<int16_t, kControlFunctions>{1, 0, 3, 0, 2}));
    EXPECT_EQ(m.control_number, (std::array<int16_t, kControlFunctions>{64, 48, 128, 36, 31}));
    // Channels are stored from zero, so the 20 typed for Decrement is stored as 15, that is,
    // channel 16.
    EXPECT_EQ(m.control_channel, (std::array<int16_t, kControlFunctions>{0, 0, 0, 15, 0}));
    EXPECT_EQ(ctx->settings.work_changed, 1);
}

TEST(ControlRulesTest, TypesAndNumberRanges) {
    // Tempo takes only Ctl, and Pattern Select takes only Key or Prg.
    const bool allowed[kControlFunctions][kControlTypes] = {
        {true, true, false, true}, {true, false, false, true}, {true, true, false, true},
        {true, true, false, true}, {false, false, true, false}};
    for (int f = 0; f < kControlFunctions; ++f)
        for (int t = 0; t < kControlTypes; ++t) EXPECT_EQ(control_type_allowed(f, t), allowed[f][t]) << f << t;
    struct Case {
        int type, number, clamped;
    };
    // Number ranges are Key and Prg 1 to 128, Sw 64 to 95 and Ctl 0 to 31. Each case tests one
    // end, so Sw 100 clamps to 95.
    for (const Case c : {Case{0, 0, 1}, Case{0, 129, 128}, Case{1, 37, 64}, Case{1, 100, 95}, Case{2, 64, 31},
                         Case{2, 0, 0}, Case{3, 0, 1}, Case{3, 128, 128}})
        EXPECT_EQ(clamp_control_number(c.type, c.number), c.clamped) << c.type << " " << c.number;
}

}  // namespace
}  // namespace kadenzo::iface::test
