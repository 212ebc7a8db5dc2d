// Bringing up the installed driver: which file load_interface picks and where
// it looks, what happens when the driver does not open, the calls a driver
// receives in order, and reconfigure_ports on an interface with two ports.
#include <gtest/gtest.h>

#include "model/context.h"
#include "manager_test_util.h"
#include "engine/interface_setup.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using namespace drivers;

// Like the manager fixture, plus a Context that load_interface fills. The tests read ctx_.drv and
// the port masks afterwards.
class Interface : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return dir_.path() / name; }
    // Each call appends after the last used slot and bumps the count, so call order is search
    // order.
    void add_search_dir(const fs::path& dir) {
        set_fixed_text(ctx_.search_path.dirs[ctx_.search_path.count++], dir.string());
    }
    std::string active_name() const {
        const InterfaceDriver* r = active_record(ctx_);
        return r ? fixed_text(r->name) : std::string();
    }

    TempDir dir_;
    RecordingRig rig_;
    Context ctx_;
    DriverManager manager_{rig_.options(dir_.path())};
};

// Each name gets its own directory, rig and manager, but all share ctx_. Both files are scanned
// into records, yet only the kadenzo file in any letter case is loaded. The record name keeps the
// file's own case, e.g. "KaDenZo". only one back end is made, "recording", never rec-other.
TEST_F(Interface, OnlyTheFileNamedKadenzoLoadsInAnyCase) {
    for (const char* name : {"kadenzo.sed", "KADENZO.SED", "KaDenZo.sEd"}) {
        TempDir dir;
        RecordingRig rig;
        DriverManager manager(rig.options(dir.path()));
        put_driver(dir.path() / "another.sed", {.id = 2, .backend = "rec-other"});
        put_driver(dir.path() / name, {.id = 1});
        load_interface(ctx_, manager);

        EXPECT_EQ(ctx_.drv.driver_ready, 1) << name;
        ASSERT_NE(active_record(ctx_), nullptr) << name;
        EXPECT_EQ(fixed_text(active_record(ctx_)->name), fs::path(name).stem().string());
        EXPECT_NE(ctx_.drv.records[0].driver_id, 0) << name;
        EXPECT_NE(ctx_.drv.records[1].driver_id, 0) << name;
        // sing_buf is sized to the active record's memory_size.
        EXPECT_EQ(manager.sing_buf.size(), active_record(ctx_)->memory_size) << name;
        ASSERT_EQ(rig.made.size(), 1u) << name;
        EXPECT_EQ(rig.made[0].first, "recording") << name;
        EXPECT_EQ(manager.loaded_count(), 1) << name;
    }
}

// The directories are searched in order. One without drivers is skipped. The first with any driver
// ends the search, even if it lacks the kadenzo file, so "installed" behind only_other is never
// reached.
TEST_F(Interface, SearchOrderStopsAtTheFirstDirectoryWithDrivers) {
    TempDir none, only_other, installed;
    put_driver(only_other.path() / "other.sed", {.id = 2});
    put_driver(installed.path() / "kadenzo.sed", {.id = 1});
    struct Case {
        const char* what;
        std::vector<const TempDir*> search;
        bool ready;
    };
    const Case cases[] = {
        {"found on the second search directory", {&none, &installed}, true},
        {"a directory with other drivers ends the search", {&only_other, &installed}, false},
        {"nowhere", {&none}, false},
    };
    for (const Case& c : cases) {
        // Reset so add_search_dir starts again from slot 0.
        ctx_.search_path = {};
        for (const TempDir* d : c.search) add_search_dir(d->path());
        load_interface(ctx_, manager_);
        EXPECT_EQ(ctx_.drv.driver_ready, c.ready ? 1 : 0) << c.what;
        EXPECT_EQ(active_name(), c.ready ? "kadenzo" : "") << c.what;
        EXPECT_EQ(manager_.sing_buf.empty(), !c.ready) << c.what;
    }
}

// rec-fail opens with result 0, and "nonesuch" has no back end in the rig. Both leave no driver:
// not ready, active index -1, an empty sing_buf, nothing loaded.
TEST_F(Interface, ADriverThatDoesNotOpenLeavesNoDriver) {
    rig_.behaviours["rec-fail"] = {.open_result = 0};
    for (const char* backend : {"rec-fail", "nonesuch"}) {
        put_driver(file("kadenzo.sed"), {.id = 1, .backend = backend, .irq = 5, .base_port = 0x330});
        load_interface(ctx_, manager_);
        EXPECT_EQ(ctx_.drv.driver_ready, 0) << backend;
        EXPECT_EQ(ctx_.drv.active_driver, -1) << backend;
        EXPECT_TRUE(manager_.sing_buf.empty()) << backend;
        EXPECT_EQ(manager_.loaded_count(), 0) << backend;
    }
    // Hardware settings first, then the open, and the failed driver closed.
    ASSERT_EQ(rig_.made.size(), 1u);
    const auto calls = rig_.made[0].second->calls();
    EXPECT_EQ(codes_of(calls), (std::vector<int>{DRV_SET_HARDWARE, DRV_OPEN, DRV_CLOSE}));
    // The file's irq 5 and base port 0x330 reach set_hardware as arg1 and arg2.
    EXPECT_EQ(calls[0].arg1, 5);
    EXPECT_EQ(calls[0].arg2, 0x330);
}

TEST_F(Interface, BankAndSpecialBySynthKindAndId) {
    struct Case {
        uint16_t id;
        uint8_t synth_kind;
        std::size_t banks, specials;
    };
    // Synth kind 1 brings one bank load. Ids 5 and 6 bring one special each. Id 6 with kind 1 gets
    // two specials, while id 1 with kind 0 gets neither.
    const Case cases[] = {{1, 0, 0, 0}, {1, 1, 1, 1}, {5, 0, 0, 1}, {6, 0, 0, 1}, {6, 1, 1, 2}};
    for (const Case& c : cases) {
        put_driver(file("kadenzo.sed"), {.id = c.id, .synth_kind = c.synth_kind, .special = 9});
        load_interface(ctx_, manager_);
        ASSERT_EQ(ctx_.drv.driver_ready, 1);
        // Each case rewrites and reloads the file, so the newest back end's log belongs to this
        // case alone.
        auto log = rig_.last();
        const auto banks = log->calls(DRV_LOAD_BANK);
        const auto specials = log->calls(DRV_SET_SPECIAL);
        EXPECT_EQ(banks.size(), c.banks) << c.id << "/" << int(c.synth_kind);
        EXPECT_EQ(specials.size(), c.specials) << c.id << "/" << int(c.synth_kind);
        if (!banks.empty()) {
            // The bank is kadenzo.ibk in the driver directory.
            EXPECT_EQ(banks[0].path, (dir_.path() / "kadenzo.ibk").string());
        }
        for (const auto& s : specials) {
            EXPECT_EQ(s.arg1, 2);
            EXPECT_EQ(s.arg2, 9);
        }
    }
}

TEST_F(Interface, ReloadingClosesTheDriverBeforeAndReleaseClosesTheLast) {
    put_driver(file("kadenzo.sed"), {.id = 1});
    load_interface(ctx_, manager_);
    auto first = rig_.last();
    put_driver(file("kadenzo.sed"), {.id = 2});
    load_interface(ctx_, manager_);
    // Loading again closed the first driver before the second took over.
    EXPECT_EQ(codes_of(first->calls()).back(), DRV_CLOSE);
    EXPECT_EQ(active_driver_id(ctx_), 2);

    // Release closes the last driver and clears ready, loaded count and sing_buf.
    release_interface(ctx_, manager_);
    EXPECT_EQ(codes_of(rig_.last()->calls()).back(), DRV_CLOSE);
    EXPECT_EQ(ctx_.drv.driver_ready, 0);
    EXPECT_EQ(manager_.loaded_count(), 0);
    EXPECT_TRUE(manager_.sing_buf.empty());
}

TEST_F(Interface, ReconfigurePortsForTwoOutputPorts) {
    struct MaskCase {
        const char* what;
        uint16_t before, after;
    };
    // With two output ports, a mask inside ports 1 and 2 is kept. A mask with any bit beyond falls
    // back to port 1 alone, e.g. 0x0006 becomes 0x0001, not 0x0002. No port stays none.
    const MaskCase line_cases[] = {
        {"port 1", 0x0001, 0x0001},       {"ports 1 and 2", 0x0003, 0x0003},
        {"port 2", 0x0002, 0x0002},       {"ports 1 and 3", 0x0005, 0x0001},
        {"port 16", 0x8000, 0x0001},      {"ports 2 and 3", 0x0006, 0x0001},
        {"no port", 0x0000, 0x0000},
    };
    int n = 0;
    for (const MaskCase& c : line_cases) {
        // n spreads the cases over different patterns, lines and program-set entries. The +7 keeps
        // program sets on other patterns than the lines.
        ctx_.patterns[n % kPatternCount].lines[n % kLineCount].port_mask = c.before;
        ctx_.patterns[(n + 7) % kPatternCount].program_set[n % kProgramSetSize].port_mask = c.before;
        ++n;
    }
    MidiControl& m = ctx_.mctrl;
    m.clock_ports = 0x0001;
    m.thru_enabled = 1;
    m.thru_ports = 0x000A;  // ports 2 and 4
    m.input_ports = 0x04;   // port 3, which the interface lacks
    ctx_.metronome.metronome_ports = 0x0004;
    put_driver(file("kadenzo.sed"), {.id = 1, .outputs = 2, .inputs = 2, .irq = 3});
    load_interface(ctx_, manager_);
    ASSERT_EQ(ctx_.drv.driver_ready, 1);

    n = 0;
    for (const MaskCase& c : line_cases) {
        EXPECT_EQ(ctx_.patterns[n % kPatternCount].lines[n % kLineCount].port_mask, c.after)
            << "line, " << c.what;
        EXPECT_EQ(ctx_.patterns[(n + 7) % kPatternCount].program_set[n % kProgramSetSize].port_mask,
                  c.after)
            << "program set, " << c.what;
        ++n;
    }
    // The clock goes to every output port, 0x0003. Thru keeps only its ports inside the interface,
    // 0x000A becoming 0x0002. Input falls back to port 1, and the metronome to port 1.
    EXPECT_EQ(m.clock_ports, 0x0003);
    EXPECT_EQ(m.thru_ports, 0x0002);
    EXPECT_EQ(m.input_ports, 0x01);
    EXPECT_EQ(ctx_.metronome.metronome_ports, 0x0001);

    // Open: input on the old port; reconfigure: off, on with the new port, thru.
    const auto calls = rig_.last()->calls();
    EXPECT_EQ(codes_of(calls), (std::vector<int>{DRV_SET_HARDWARE, DRV_OPEN, DRV_INPUT_ON,
                                                 DRV_SET_THRU, DRV_INPUT_OFF, DRV_INPUT_ON,
                                                 DRV_SET_THRU}));
    // The open turned input on with the old mask 0x04. Reconfigure turns it off with that mask,
    // then on with 0x01 and the file's irq 3. Thru is resent with thru_enabled 1 and the masked
    // ports 0x0002.
    EXPECT_EQ(calls[2].port_mask, 0x04);
    EXPECT_EQ(calls[4].port_mask, 0x04);
    EXPECT_EQ(calls[5].port_mask, 0x01);
    EXPECT_EQ(calls[5].arg1, 3);
    EXPECT_EQ(calls[6].arg1, 1);
    EXPECT_EQ(calls[6].port_mask, 0x0002);
}

// With 16 outputs and 8 inputs every given mask fits and is kept. The clock is still set to all 16
// ports, 0xFFFF.
TEST_F(Interface, PortsWithinTheInterfaceStayAsTheyAre) {
    ctx_.mctrl.input_ports = 0x02;
    ctx_.mctrl.thru_ports = 0x8001;
    ctx_.metronome.metronome_ports = 0x0002;
    put_driver(file("kadenzo.sed"), {.id = 6, .outputs = 16, .inputs = 8});
    load_interface(ctx_, manager_);
    EXPECT_EQ(ctx_.mctrl.clock_ports, 0xFFFF);
    EXPECT_EQ(ctx_.mctrl.thru_ports, 0x8001);
    EXPECT_EQ(ctx_.mctrl.input_ports, 0x02);
    EXPECT_EQ(ctx_.metronome.metronome_ports, 0x0002);
}

}  // namespace
}  // namespace kadenzo
