// The settings folder: the start directory when it holds driver files, else
// the per-user folder, created and seeded from the data directory.
#include "core/settings_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsFolderTest : public ::testing::Test {
protected:
    SettingsFolderTest() {
        root = fs::path(::testing::TempDir()) / ("settings_folder_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"start", "data", "config"}) fs::create_directories(root / d);
        for (const char* f : {"synth.drv", "monitor.drv", "kadenzo.ibk", "qav001a.fnt", "rock.kit", "defaults.kdz"})
            std::ofstream(root / "data" / f) << f;
        std::ofstream(root / "data" / "kadenzo.sed") << "the builder's choice";
    }
    ~SettingsFolderTest() override { fs::remove_all(root); }
    SettingsFolder choose() { return choose_settings_folder(root / "start", root / "config", root / "data"); }

    fs::path root;
};

TEST_F(SettingsFolderTest, AStartDirectoryWithDriverFilesIsTheSettingsFolder) {
    const struct {
        const char* file;
        bool is_settings_folder;
    } cases[] = {
        {"kadenzo.sed", true}, {"KADENZO.SED", true}, {"jack.drv", true}, {"MONITOR.DRV", true},
        {"song.kdz", false},   {".drv", false},       {"kadenzo.ini", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(root / "start");
        fs::create_directories(root / "start");
        std::ofstream(root / "start" / c.file) << "x";
        const SettingsFolder folder = choose();
        EXPECT_EQ(folder.dir, c.is_settings_folder ? root / "start" : root / "config" / "kadenzo");
        EXPECT_EQ(folder.message, "");
    }
    // Without a per-user base the start directory serves, driver files or not.
    EXPECT_EQ(choose_settings_folder(root / "data", "", root / "data").dir, root / "data");
}

TEST_F(SettingsFolderTest, ThePerUserFolderIsCreatedAndSeededWithTheSynthesizerInstalled) {
    const SettingsFolder folder = choose();
    ASSERT_EQ(folder.message, "");
    ASSERT_EQ(folder.dir, root / "config" / "kadenzo");
    EXPECT_EQ(read(folder.dir / "synth.drv"), "synth.drv");
    EXPECT_EQ(read(folder.dir / "monitor.drv"), "monitor.drv");
    EXPECT_EQ(read(folder.dir / "kadenzo.ibk"), "kadenzo.ibk");
    EXPECT_EQ(read(folder.dir / "kadenzo.sed"), "synth.drv");
    EXPECT_EQ(read(folder.dir / "rock.kit"), "rock.kit");
    EXPECT_EQ(read(folder.dir / "defaults.kdz"), "defaults.kdz");
    EXPECT_FALSE(fs::exists(folder.dir / "qav001a.fnt"));  // fonts stay in the data directory

    // The user's choice survives the next start: a seeded folder is left alone.
    fs::copy_file(folder.dir / "monitor.drv", folder.dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    fs::remove(folder.dir / "synth.drv");
    EXPECT_EQ(choose().dir, folder.dir);
    EXPECT_EQ(read(folder.dir / "kadenzo.sed"), "monitor.drv");
    EXPECT_FALSE(fs::exists(folder.dir / "synth.drv"));
}

// A folder the user began by hand keeps its files: seeding only adds.
TEST_F(SettingsFolderTest, SeedingNeverReplacesTheUsersFiles) {
    fs::create_directories(root / "config" / "kadenzo");
    std::ofstream(root / "config" / "kadenzo" / "defaults.kdz") << "the user's own";
    std::ofstream(root / "config" / "kadenzo" / "rock.kit") << "the user's kit";
    const SettingsFolder folder = choose();
    ASSERT_EQ(folder.dir, root / "config" / "kadenzo");
    EXPECT_EQ(read(folder.dir / "defaults.kdz"), "the user's own");
    EXPECT_EQ(read(folder.dir / "rock.kit"), "the user's kit");
    EXPECT_EQ(read(folder.dir / "kadenzo.sed"), "synth.drv");
}

TEST_F(SettingsFolderTest, AFolderThatCannotBeCreatedIsReportedAndTheStartDirectoryServes) {
    std::ofstream(root / "blocked") << "a file where the folder's parent should be";
    const SettingsFolder folder = choose_settings_folder(root / "start", root / "blocked", root / "data");
    EXPECT_EQ(folder.dir, root / "start");
    const std::string expected = "kadenzo: can't create the settings folder " + (root / "blocked" / "kadenzo").string();
    EXPECT_EQ(folder.message.rfind(expected + ": ", 0), 0u) << folder.message;
    EXPECT_EQ(folder.message.find('\n'), std::string::npos);
}

TEST(ConfigHome, XdgConfigHomeElseHomeDotConfig) {
    EXPECT_EQ(config_home_from("/x/conf", "/home/u"), fs::path("/x/conf"));
    EXPECT_EQ(config_home_from(nullptr, "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home_from("relative", "/home/u"), fs::path("/home/u/.config"));  // not absolute: ignored
    EXPECT_EQ(config_home_from("", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(config_home_from(nullptr, nullptr), fs::path());
}

}  // namespace
}  // namespace kadenzo
