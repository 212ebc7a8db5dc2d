// The interface page's driver list on real files in a temporary directory:
// the scan with its limits and refusals, the setting cells' rules, and the
// file work of installing (headers saved beside and renamed, kadenzo.sed
// renamed to and from the chosen driver's home name).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "manager_test_util.h"
#include "engine/driver_list.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

class DriverListTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return dir_.path() / name; }
    // A driver file whose home name is its stem (or `home`).
    void put(const std::string& name, TestDriver d, const std::string& home = "") {
        put_driver(file(name), d);
        if (home.empty()) return;
        auto f = read_driver_file(file(name));
        ASSERT_TRUE(f);
        set_fixed_text(f->header.home_name, home);
        ASSERT_TRUE(write_driver_file(file(name), f->header, f->backend_name));
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < list.count; ++i) names.push_back(fixed_text(ctx.drv.dos_fname[i]));
        return names;
    }
    void scan() { scan_driver_list(ctx, list, dir_.path()); }

    TempDir dir_;
    Context ctx;
    DriverList list;
};

TEST_F(DriverListTest, AnInstalledDriverGetsItsHomeNameBackAndIsSelected) {
    put("alsa.drv", {.id = 4});
    put("kadenzo.sed", {.id = 6}, "monitor");
    put("jack.drv", {.id = 3});
    scan();
    EXPECT_FALSE(fs::exists(file("kadenzo.sed")));
    EXPECT_TRUE(fs::exists(file("monitor.drv")));
    EXPECT_EQ(listed(), (std::vector<std::string>{"alsa.drv", "jack.drv", "monitor.drv"}));
    EXPECT_EQ(list.installed, "monitor.drv");
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(listed_home_name(ctx, 2), "monitor.drv");
}

TEST_F(DriverListTest, AnInstalledDriverReplacesTheOlderCopyUnderItsHomeName) {
    put("synth.drv", {.id = 1, .special = 0});
    put("kadenzo.sed", {.id = 1, .special = 1}, "synth");  // the copy in use, with its settings
    scan();
    EXPECT_FALSE(fs::exists(file("kadenzo.sed")));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(listed_header(ctx, 0).special_value, 1);
    EXPECT_EQ(list.selected, 0);
}

TEST_F(DriverListTest, AnInstalledFileWithoutAUsableHomeNameStaysWhereItIs) {
    put("kadenzo.sed", {.id = 6}, "../up");
    scan();
    EXPECT_TRUE(fs::exists(file("kadenzo.sed")));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "up.drv"));
    EXPECT_EQ(list.installed, "");
    EXPECT_EQ(list.selected, -1);
}

// Only the first 20 files found are looked at, damaged ones included; of
// those, files that are not whole driver headers, repeat an earlier id or
// carry a home name that leaves the directory are not listed.
TEST_F(DriverListTest, TwentyFiveFilesGiveTheFirstTwentyWithoutTheDamagedOnes) {
    for (int i = 0; i < 25; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "d%02d.drv", i);
        put(name, {.id = static_cast<uint16_t>(10 + i)});
    }
    write_bytes(file("d03.drv"), {'S', 'E', 'D', 'R', 0, 0});                  // shorter than a header
    std::vector<uint8_t> not_a_driver(80, 'x');
    write_bytes(file("d05.drv"), not_a_driver);                               // no "SEDR"
    put("d07.drv", {.id = 10});                                               // d00's id again
    put("d09.drv", {.id = 99}, "a/b");                                        // a path, not a name
    fs::remove(file("d11.drv"));
    ASSERT_EQ(::mkfifo(file("d11.drv").c_str(), 0600), 0);                    // not a regular file: not found
    fs::remove(file("d12.drv"));
    scan();
    std::vector<std::string> expected;
    for (int i = 0; i < 22; ++i) {
        if (i == 3 || i == 5 || i == 7 || i == 9 || i == 11 || i == 12) continue;
        char name[24];
        std::snprintf(name, sizeof name, "d%02d.drv", i);
        expected.push_back(name);
    }
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(list.selected, -1);
}

TEST_F(DriverListTest, ExtensionsMatchInAnyCase) {
    put("LOUD.DRV", {.id = 2});
    put("quiet.Drv", {.id = 3});
    write_bytes(file("notes.txt"), std::vector<uint8_t>(80, 0));
    scan();
    EXPECT_EQ(listed(), (std::vector<std::string>{"LOUD.DRV", "quiet.Drv"}));
}

// The cells of the page, as the user edits them.
TEST(DriverCellTest, CellsShowAndTakeTheirSettings) {
    DriverHeader h;
    EXPECT_EQ(irq_text(h), "");  // IRQ 0xFF: an empty cell
    EXPECT_EQ(base_port_text(h), "");
    EXPECT_EQ(com_port_text(h), "");
    EXPECT_EQ(lpt_port_text(h), "");

    struct Com {
        int typed;
        const char* irq;
        const char* base;
        const char* com;
    };
    for (const Com c : {Com{1, "4", "3f8", "1"}, Com{2, "3", "2f8", "2"}, Com{3, "4", "3e8", "3"},
                        Com{4, "3", "2e8", "4"}, Com{9, "3", "2e8", "4"}, Com{0, "4", "3f8", "1"}}) {
        set_com_port(h, c.typed);
        EXPECT_EQ(irq_text(h), c.irq) << c.typed;
        EXPECT_EQ(base_port_text(h), c.base) << c.typed;
        EXPECT_EQ(com_port_text(h), c.com) << c.typed;
    }

    struct Base {
        const char* typed;
        std::optional<uint16_t> value;
    };
    for (const Base b : {Base{"33", 0x33}, Base{"3G0", std::nullopt}, Base{"", std::nullopt},
                         Base{"2f8", 0x2F8}, Base{"FFF", 0xFFF}, Base{"1 2", std::nullopt},
                         Base{"-1", std::nullopt}, Base{"1234", std::nullopt}})
        EXPECT_EQ(parse_base_port(b.typed), b.value) << b.typed;
}

TEST(DriverCellTest, SpecialBelongsToSynthesizersAndDriversFiveAndSix) {
    for (uint16_t id = 1; id <= 7; ++id) {
        DriverHeader h;
        h.driver_id = id;
        EXPECT_EQ(has_special(h), id == 5 || id == 6) << id;
        h.synth_kind = 1;
        EXPECT_TRUE(has_special(h));
        EXPECT_TRUE(is_synth_special(h));
    }
}

TEST_F(DriverListTest, WritingBackSavesEditedHeadersAndKeepsTheCode) {
    put("monitor.drv", {.id = 6, .backend = "monitor"});
    put("serial.drv", {.id = 5, .backend = "serial"});
    put("gone.drv", {.id = 7}, "elsewhere");  // its home-name file does not exist
    scan();
    const auto untouched = read_bytes(file("monitor.drv"));
    DriverHeader h = listed_header(ctx, 2);
    set_com_port(h, 2);
    h.special_value = 40;
    store_listed_header(ctx, 2, h);

    EXPECT_TRUE(write_back_headers(ctx, list, dir_.path()).empty());
    const auto serial = read_driver_file(file("serial.drv"));
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->header, h);
    EXPECT_EQ(serial->backend_name, "serial");
    EXPECT_EQ(read_bytes(file("monitor.drv")), untouched);
    EXPECT_FALSE(fs::exists(file("elsewhere.drv")));
    for (const auto& entry : fs::directory_iterator(dir_.path()))  // no temporary file left
        EXPECT_EQ(entry.path().extension(), ".drv") << entry.path();
}

TEST_F(DriverListTest, AHeaderThatCannotBeSavedLeavesTheFileAsItWas) {
    put("serial.drv", {.id = 5, .backend = "serial"});
    scan();
    const auto before = read_bytes(file("serial.drv"));
    DriverHeader h = listed_header(ctx, 0);
    h.irq = 7;
    store_listed_header(ctx, 0, h);
    fs::create_directory(file("serial.drv.tmp"));  // the file beside cannot be written
    EXPECT_EQ(write_back_headers(ctx, list, dir_.path()), (std::vector<std::string>{"serial.drv"}));
    EXPECT_EQ(read_bytes(file("serial.drv")), before);
}

TEST_F(DriverListTest, InstallingRenamesTheChosenFileAndCancelPutsTheOldOneBack) {
    put("kadenzo.sed", {.id = 1}, "synth");
    put("monitor.drv", {.id = 6});
    scan();
    ASSERT_EQ(list.selected, 1);
    list.selected = 0;
    ASSERT_TRUE(install_listed_driver(ctx, list, dir_.path()));
    EXPECT_FALSE(fs::exists(file("monitor.drv")));
    EXPECT_EQ(read_driver_file(file("kadenzo.sed"))->header.driver_id, 6);
    ASSERT_TRUE(uninstall_listed_driver(ctx, list, dir_.path()));
    EXPECT_TRUE(fs::exists(file("monitor.drv")));
    ASSERT_TRUE(reinstall_driver(list, dir_.path()));
    EXPECT_EQ(read_driver_file(file("kadenzo.sed"))->header.driver_id, 1);
    EXPECT_FALSE(fs::exists(file("synth.drv")));
}

// Two programs on the same settings folder, each opening the interface page
// (which gives kadenzo.sed its home name back) and pressing OK on a driver of
// its own, again and again at the same moments: every driver file is still
// there at the end, under kadenzo.sed or its home name.
TEST_F(DriverListTest, TwoProgramsInstallingAtOnceNeverLoseADriverFile) {
    put("synth.drv", {.id = 1});
    put("jack.drv", {.id = 3});
    put("monitor.drv", {.id = 6});
    auto ids_on_disk = [&] {
        std::multiset<uint16_t> ids;
        for (const auto& e : fs::directory_iterator(dir_.path())) {
            const auto f = read_driver_file(e.path());
            if (f) ids.insert(f->header.driver_id);
        }
        return ids;
    };
    const std::multiset<uint16_t> before = ids_on_disk();
    auto program = [&](uint16_t chosen_id) {
        auto own = std::make_unique<Context>();
        DriverList own_list;
        for (int round = 0; round < 300; ++round) {
            scan_driver_list(*own, own_list, dir_.path());
            for (int row = 0; row < own_list.count; ++row)
                if (listed_header(*own, row).driver_id == chosen_id) own_list.selected = row;
            if (install_listed_driver(*own, own_list, dir_.path()) && round % 3 == 0)
                uninstall_listed_driver(*own, own_list, dir_.path());
        }
    };
    std::thread first(program, uint16_t{6});
    std::thread second(program, uint16_t{1});
    first.join();
    second.join();
    EXPECT_EQ(ids_on_disk(), before);
}

}  // namespace
}  // namespace kadenzo
