// The settings folder: the start directory when it holds driver files, else
// the per-user folder, created and seeded from the data directory.
#include "model/settings_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

    // The user's choice survives the next start: an installed driver is
    // never replaced, and a kit or start document the user deleted stays
    // deleted; a missing driver file or bank comes back (the interface page
    // puts the installed driver's own copy back over it when it opens).
    fs::copy_file(folder.dir / "monitor.drv", folder.dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    for (const char* name : {"synth.drv", "kadenzo.ibk", "rock.kit", "defaults.kdz"}) fs::remove(folder.dir / name);
    EXPECT_EQ(choose().dir, folder.dir);
    EXPECT_EQ(read(folder.dir / "kadenzo.sed"), "monitor.drv");
    EXPECT_EQ(read(folder.dir / "synth.drv"), "synth.drv");
    EXPECT_EQ(read(folder.dir / "kadenzo.ibk"), "kadenzo.ibk");
    EXPECT_FALSE(fs::exists(folder.dir / "rock.kit"));
    EXPECT_FALSE(fs::exists(folder.dir / "defaults.kdz"));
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

// An earlier start that ran out of room left copies cut short (the start
// document, an empty bank) and no kadenzo.sed: they are finished, the
// set-up is completed, and the user's own files and links stay as they are.
// A cut copy is finished also once the set-up is.
TEST_F(SettingsFolderTest, CopiesAnEarlierStartLeftCutShortAreFinished) {
    const fs::path folder = root / "config" / "kadenzo";
    fs::create_directories(folder);
    std::ofstream(folder / "synth.drv") << "synth.drv";
    std::ofstream(folder / "defaults.kdz") << "defau";
    std::ofstream(folder / "kadenzo.ibk") << "";
    std::ofstream(folder / "monitor.drv") << "my own monitor";
    fs::create_symlink(root / "elsewhere.kit", folder / "rock.kit");
    const SettingsFolder chosen = choose();
    ASSERT_EQ(chosen.message, "");
    ASSERT_EQ(chosen.dir, folder);
    EXPECT_EQ(read(folder / "defaults.kdz"), "defaults.kdz");
    EXPECT_EQ(read(folder / "kadenzo.ibk"), "kadenzo.ibk");
    EXPECT_EQ(read(folder / "monitor.drv"), "my own monitor");
    EXPECT_EQ(read(folder / "kadenzo.sed"), "synth.drv");
    EXPECT_TRUE(fs::is_symlink(folder / "rock.kit"));
    EXPECT_FALSE(fs::exists(root / "elsewhere.kit"));  // nothing written where the link leads

    // Once set up, a copy cut short is still finished.
    fs::resize_file(folder / "defaults.kdz", 3);
    EXPECT_EQ(choose().message, "");
    EXPECT_EQ(read(folder / "defaults.kdz"), "defaults.kdz");
}

// A data directory as installed: a start document of 35 KB, small driver
// files, and a file system that runs out of room for the start document.
class SettingsFolderShortOfRoomTest : public SettingsFolderTest {
protected:
    SettingsFolderShortOfRoomTest() {
        std::string document(35 * 1024, '\0');
        for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<char>(i * 7 + i / 251);
        std::ofstream(root / "data" / "defaults.kdz", std::ios::binary | std::ios::trunc) << document;
        std::ofstream(root / "data" / "wavfile.drv") << "wavfile.drv";
    }
    fs::path folder() const { return root / "config" / "kadenzo"; }

    // Every file in the folder is whole: the data directory's, complete.
    void expect_nothing_cut(const char* when) {
        SCOPED_TRACE(when);
        for (const auto& entry : fs::directory_iterator(folder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            const fs::path source = root / "data" / (name == "kadenzo.sed" ? "synth.drv" : name);
            EXPECT_EQ(read(entry.path()), read(source)) << name;
        }
    }

    // A start while `run_out` holds, then one with room again.
    void start_short_then_with_room(const std::string& reason, const std::function<void()>& run_out,
                                    const std::function<void()>& make_room) {
        run_out();
        const SettingsFolder first = choose();
        make_room();
        // The folder serves as it is; the file and the real reason are named.
        EXPECT_EQ(first.dir, folder());
        EXPECT_EQ(first.trouble, "can't complete the settings folder");
        EXPECT_EQ(first.reason, "defaults.kdz: " + reason);
        EXPECT_EQ(first.message, "kadenzo: can't complete the settings folder " + folder().string() +
                                     ": defaults.kdz: " + reason);
        EXPECT_FALSE(fs::exists(folder() / "defaults.kdz"));
        EXPECT_FALSE(fs::exists(folder() / "kadenzo.sed"));  // the set-up is not finished
        expect_nothing_cut("short of room");

        const SettingsFolder second = choose();
        EXPECT_EQ(second.message, "");
        EXPECT_EQ(second.dir, folder());
        for (const char* name : {"synth.drv", "monitor.drv", "wavfile.drv", "kadenzo.ibk", "rock.kit", "defaults.kdz",
                                 "kadenzo.sed"})
            EXPECT_TRUE(fs::exists(folder() / name)) << name;
        expect_nothing_cut("with room again");
    }
};

// A real full disk: a file system of 20 KiB mounted for the test (as root;
// elsewhere the test is skipped), where the five small files fit and the
// start document does not.
TEST_F(SettingsFolderShortOfRoomTest, OnAFullDiskNothingIsLeftCutAndTheNextStartFinishesTheJob) {
    const std::string config = (root / "config").string();
    if (::mount("kadenzo-test", config.c_str(), "tmpfs", 0, "size=20k") != 0)
        GTEST_SKIP() << "can't mount a file system here: " << std::strerror(errno);
    start_short_then_with_room(
        std::strerror(ENOSPC), [] {},
        [&config] { ASSERT_EQ(::mount(nullptr, config.c_str(), nullptr, MS_REMOUNT, "size=1m"), 0); });
    ::umount2(config.c_str(), MNT_DETACH);
}

// The same with a limit on the size of a file (ulimit -f): the write past
// it fails with "File too large" instead of raising the signal.
TEST_F(SettingsFolderShortOfRoomTest, UnderAFileSizeLimitNothingIsLeftCutAndTheNextStartFinishesTheJob) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    start_short_then_with_room(
        std::strerror(EFBIG),
        [&saved] {
            rlimit small = saved;
            small.rlim_cur = 16 * 1024;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        },
        [&saved] { ::setrlimit(RLIMIT_FSIZE, &saved); });
    ::signal(SIGXFSZ, previous);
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
