// The real program run as a child process in a fresh directory with the
// monitor driver installed as the interface: the script it replays, the
// files it leaves and its screenshots.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/png_file.h"
#include "run_program.h"

namespace kadenzo::test {

inline const std::string kProgram = KADENZO_BINARY;
inline const std::filesystem::path kRunDir = KADENZO_RUN_DIR;

// A fresh directory with the monitor driver installed as the interface.
class ProgramRunTest : public ::testing::Test {
protected:
    ProgramRunTest() : dir(make_temp_dir()) {
        std::filesystem::copy_file(kRunDir / "monitor.drv", dir / "kadenzo.sed");
    }
    ~ProgramRunTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string script(const std::string& text) {
        const std::string path = (dir / "session.kds").string();
        std::ofstream(path) << text;
        return path;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    platform::Picture picture(const std::string& name) const {
        platform::Picture p;
        EXPECT_EQ(platform::read_png((dir / name).string(), p), "") << name;
        return p;
    }
    // Colour index 0 of the palette (black) at a logical point.
    static bool black(const platform::Picture& p, int x, int y) {
        const gfx::Rgb c = p.at(x, 347 - y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }

    std::filesystem::path dir;
};

}  // namespace kadenzo::test
