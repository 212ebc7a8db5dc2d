// The interface page driven as a user drives it: choosing and installing a
// driver, editing its cells, the "Special" dialogs, a driver that does not
// open, Cancel, and the page shown at start-up when nothing could be opened.
#include <gtest/gtest.h>

#include <fstream>

#include "interface_test_util.h"

namespace kadenzo::iface::test {
namespace {

// Rows in name order: 0 recfail, 1 recmon (installed), 2 recser, 3 recsyn.
class InterfacePageTest : public InterfaceTest {
protected:
    InterfacePageTest() {
        rig_.behaviours["recfail"].open_result = 0;
        put("recfail.drv", {.home = "recfail", .id = 2, .description = "Failing Driver", .backend = "recfail"});
        put("kadenzo.sed", {.home = "recmon", .id = 6, .description = "Monitor", .outputs = 16, .inputs = 8,
                            .special = 1});
        put("recser.drv", {.home = "recser", .id = 5, .description = "Serial", .irq = 4, .base_port = 0x3F8,
                           .com = 1, .special = 1});
        put("recsyn.drv", {.home = "recsyn", .id = 7, .description = "Synth", .lpt = 1, .synth_kind = 1});
        load_interface(*ctx, pb->manager, dir());
        EXPECT_EQ(ctx->drv.driver_ready, 1);
        InterfaceServices services;
        services.driver_dir = dir();
        services.answer_quit_request = [] { throw SessionEnded{}; };
        page = std::make_unique<InterfacePage>(*tk, *pb, services);
    }
    ~InterfacePageTest() override { page.reset(); }

    // Runs the page over the script: the page it went back to, or -1 when
    // the script ended first.
    int run(const std::string& text, int return_page = 0) {
        return run_script(text, [&] { return page->run(page_at(return_page)); });
    }
    static std::string cell(int column, int row) {
        const gfx::Rect r = cell_rect(column, row);
        return click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    static std::string button(int id) {
        const gfx::Rect r = area_rect(id);
        return click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    DriverHeader on_disk(const std::string& name) {
        auto f = read_driver_file(file(name));
        EXPECT_TRUE(f) << name;
        return f ? f->header : DriverHeader{};
    }
    uint16_t active_id() const { return active_driver_id(*ctx); }

    std::unique_ptr<InterfacePage> page;
};

TEST_F(InterfacePageTest, OkInstallsTheChosenDriver) {
    EXPECT_EQ(run(cell(kUse, 2) + button(kAreaOk), 3), 3);
    EXPECT_EQ(on_disk("kadenzo.sed").driver_id, 5);
    EXPECT_FALSE(std::filesystem::exists(file("recser.drv")));
    EXPECT_TRUE(std::filesystem::exists(file("recmon.drv")));
    EXPECT_EQ(ctx->drv.driver_ready, 1);
    EXPECT_EQ(active_id(), 5);
    EXPECT_EQ(ctx->settings.current_page, page_value(PageId::interface));
}

TEST_F(InterfacePageTest, TheRowsShowTheDriversAndTheirSettings) {
    run("");
    EXPECT_EQ(page->list().count, 4);
    EXPECT_EQ(page->list().selected, 1);
    // Every driver has its home name while the page is open; the end of the
    // script quits from the page, which leaves the installed driver under
    // "kadenzo.sed" again and under its own name.
    EXPECT_EQ(on_disk("kadenzo.sed").driver_id, on_disk("recmon.drv").driver_id);
    EXPECT_TRUE(std::filesystem::exists(file("recmon.drv")));
    // Ink in the serial row's IRQ and base cells; none in the failing
    // driver's (no IRQ) nor in the empty fifth row.
    const gfx::Rect empty = cell_rect(kDescription, 10);
    const int blank = pixel((empty.x1 + empty.x2) / 2, (empty.y1 + empty.y2) / 2);
    auto ink = [&](int column, int row) {
        const gfx::Rect r = cell_rect(column, row).shrunk(2);
        int n = 0;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) n += pixel(x, y) != blank;
        return n;
    };
    EXPECT_GT(ink(kIrq, 2), 0);
    EXPECT_GT(ink(kBase, 2), 0);
    EXPECT_EQ(ink(kIrq, 0), 0);
    EXPECT_EQ(ink(kDescription, 4), 0);
    EXPECT_GT(ink(kDescription, 0), 0);
    // The installed driver's "Use" button is on, the others off.
    auto marked = [&](int row) {
        const gfx::Rect r = use_button_rect(row);
        return pixel((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) != blank;
    };
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(marked(2));
}

// Enter acts as OK; COM 2 brings IRQ 3 and base 2f8 with it; "3G0" in the
// base cell keeps the value, "33" sets it; the IRQ typed is clamped to 1..7.
TEST_F(InterfacePageTest, EditedCellsAreWrittenBackOnOk) {
    const std::string script = cell(kCom, 2) + "key 2\nkey Enter\n" +
                               cell(kBase, 3) + "type \"3G0\"\nkey Enter\n" +
                               cell(kBase, 0) + "type \"33\"\nkey Enter\n" +
                               cell(kLpt, 3) + "key 9\nkey Enter\n" +
                               cell(kUse, 2) + "key Enter\n";
    EXPECT_EQ(run(script), 0);
    const DriverHeader serial = on_disk("kadenzo.sed");
    EXPECT_EQ(serial.com_port, 2);
    EXPECT_EQ(serial.irq, 3);
    EXPECT_EQ(serial.base_port, 0x2F8);
    EXPECT_EQ(on_disk("recsyn.drv").base_port, NO_BASE_PORT);
    EXPECT_EQ(on_disk("recsyn.drv").lpt_port, 4);
    EXPECT_EQ(on_disk("recfail.drv").base_port, 0x33);
    // The installed driver got the new hardware settings.
    const auto calls = rig_.last()->calls(drivers::DRV_SET_HARDWARE);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg1, 3);
    EXPECT_EQ(calls[0].arg2, 0x2F8);
}

TEST_F(InterfacePageTest, CellsADriverDoesNotHaveTakeNoEntry) {
    // The failing driver has no IRQ, COM nor LPT: the keys after the clicks
    // reach the page, where digits do nothing.
    run(cell(kIrq, 0) + "key 7\n" + cell(kCom, 0) + "key 3\n" + cell(kLpt, 0) + "key 2\n");
    const DriverHeader h = listed_header(*ctx, 0);
    EXPECT_EQ(h.irq, NO_IRQ);
    EXPECT_EQ(h.com_port, NO_PORT_NUMBER);
    EXPECT_EQ(h.lpt_port, NO_PORT_NUMBER);
}

TEST_F(InterfacePageTest, CancelWritesNothingAndReinstallsTheDriverBefore) {
    const auto before = files();
    const std::size_t made = rig_.made.size();
    const std::string script = cell(kCom, 2) + "key 3\nkey Enter\n" + cell(kIrq, 2) + "key 5\nkey Enter\n" +
                               cell(kUse, 3) + button(kAreaSpecial) + click(258, 177) + click(430, 148) +
                               "key Esc\n";
    EXPECT_EQ(run(script), 0);
    EXPECT_EQ(files(), before);  // byte for byte, kadenzo.sed included
    EXPECT_EQ(ctx->drv.driver_ready, 1);
    EXPECT_EQ(active_id(), 6);
    EXPECT_GT(rig_.made.size(), made);  // loaded and opened again
}

// The synthesizer's Special is its mode; the serial driver's a processor
// delay typed into the dialog's cell, clamped to 1..255.
TEST_F(InterfacePageTest, SpecialDialogsSetTheSelectedDriversValue) {
    const std::string script = cell(kUse, 3) + button(kAreaSpecial) + click(258, 177) + click(430, 148) +
                               cell(kUse, 2) + button(kAreaSpecial) + click(430, 187) + "type \"300\"\nkey Enter\n" +
                               click(430, 158) + button(kAreaOk);
    EXPECT_EQ(run(script), 0);
    EXPECT_EQ(on_disk("recsyn.drv").special_value, 1);
    EXPECT_EQ(on_disk("kadenzo.sed").special_value, 255);
    // The failing driver has no Special: the button stays greyed and inert.
    EXPECT_EQ(run(cell(kUse, 0) + button(kAreaSpecial) + click(258, 177) + click(430, 148) + "key Esc\n"), 0);
    EXPECT_EQ(on_disk("recfail.drv").special_value, 0);
}

TEST_F(InterfacePageTest, ADriverThatDoesNotOpenKeepsTheUserOnThePageWithTheReason) {
    // OK fails with message 10 (any key closes it); the page stays, and
    // Cancel brings back the driver that was installed when it opened.
    EXPECT_EQ(run(cell(kUse, 0) + button(kAreaOk) + "wait 50\nkey Enter\nwait 50\nkey Esc\n"), 0);
    EXPECT_EQ(page->reason(), "Failing Driver: the recording driver was told to fail");
    EXPECT_TRUE(std::filesystem::exists(file("recfail.drv")));
    EXPECT_EQ(on_disk("kadenzo.sed").driver_id, 6);
    EXPECT_EQ(ctx->drv.driver_ready, 1);
    std::vector<std::string> opened;
    for (const auto& [name, log] : rig_.made)
        if (!log->calls(drivers::DRV_OPEN).empty()) opened.push_back(name);
    EXPECT_EQ(opened, (std::vector<std::string>{"recording", "recfail", "recording"}));
}

// A file the list takes but the manager refuses (no kind flag): listed,
// and unusable when chosen.
TEST_F(InterfacePageTest, ADamagedDriverIsListedButCannotBeInstalled) {
    auto f = read_driver_file(file("recfail.drv"));
    ASSERT_TRUE(f);
    f->header.kind_flags = 0;
    ASSERT_TRUE(write_driver_file(file("recfail.drv"), f->header, "recording"));
    EXPECT_EQ(run(cell(kUse, 0) + button(kAreaOk) + "wait 50\nkey Enter\nwait 50\nkey Esc\n"), 0);
    EXPECT_EQ(page->reason(), "Failing Driver: kadenzo.sed is damaged or not a driver file");
    EXPECT_TRUE(std::filesystem::exists(file("recfail.drv")));
    EXPECT_EQ(on_disk("kadenzo.sed").driver_id, 6);
}

// A copy that kept the monitor's home name but has an id of its own: its
// settings are not written over the monitor's file, nor is that file installed.
TEST_F(InterfacePageTest, AFileCarryingAnotherDriversHomeNameTouchesNoOtherFile) {
    put("a-copy.drv", {.home = "recmon", .id = 9, .description = "Copy", .irq = 2});
    const auto before = files();
    EXPECT_EQ(run(cell(kIrq, 0) + "key 5\nkey Enter\n" + cell(kUse, 0) + button(kAreaOk) +
                  "wait 50\nkey Enter\nwait 50\nkey Esc\n"),
              0);
    EXPECT_EQ(page->reason(), "Copy: recmon.drv is missing or holds another driver");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(active_id(), 6);
}

TEST_F(InterfacePageTest, AtStartUpWithoutADriverTheMessageAndTheReasonShow) {
    pb->manager.open_failure = "no audio device";
    ctx->drv.driver_ready = -1;
    // The message box waits for a key; "Drats!" sits at (360, 160).
    play("wait 50\nshot " + file("message.png").string() + "\nkey Enter\n");
    try {
        page->run(PageId::pattern);
    } catch (const SessionEnded&) {
    }
    EXPECT_EQ(ctx->drv.driver_ready, 0);
    EXPECT_EQ(page->reason(), "Monitor: no audio device");
    EXPECT_TRUE(std::filesystem::exists(file("message.png")));
}

// With "Synthesizer to WAV File" listed, a driver that does not open at
// start-up brings a box with its whole reason, wrapped, and a button that
// installs the WAV-file driver at once: the page is then left as after OK.
TEST_F(InterfacePageTest, AtStartUpTheReasonBoxInstallsTheWavDriverWithOneClick) {
    const std::filesystem::path soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(soundfont)) GTEST_SKIP() << "no SoundFont installed";
    std::ofstream(file("kadenzo.ibk")) << soundfont.string() << "\n";
    put("wavfile.drv", {.home = "wavfile", .id = 8, .description = "Synthesizer to WAV File", .backend = "wavfile",
                        .synth_kind = 1});
    const std::string reason = "can't open the audio device: ALSA: Couldn't open audio device: Invalid argument";
    pb->manager.open_failure = reason;
    ctx->drv.driver_ready = -1;
    // Message 4 first; then the box: "Monitor: <reason>" on two lines, an
    // empty one, the hint on three, and its buttons at y 131..152 with
    // "Use Synthesizer to WAV File" at x 282..530.
    EXPECT_EQ(run("wait 50\nkey Enter\nwait 50\nshot " + file("box.png").string() + "\n" + click(400, 141)), 0);
    EXPECT_EQ(page->reason(), "Monitor: " + reason);
    EXPECT_TRUE(std::filesystem::exists(file("box.png")));
    EXPECT_EQ(on_disk("kadenzo.sed").driver_id, 8);
    EXPECT_FALSE(std::filesystem::exists(file("wavfile.drv")));
    EXPECT_TRUE(std::filesystem::exists(file("recmon.drv")));
    EXPECT_EQ(ctx->drv.driver_ready, 1);
    EXPECT_EQ(active_id(), 8);
}

TEST_F(InterfacePageTest, OkWithoutAChoiceDoesNothing) {
    std::filesystem::remove(file("kadenzo.sed"));
    EXPECT_EQ(run(button(kAreaOk)), -1);
    EXPECT_EQ(page->list().selected, -1);
    EXPECT_FALSE(std::filesystem::exists(file("kadenzo.sed")));
}

}  // namespace
}  // namespace kadenzo::iface::test
