// A file selector at (40, 250) over a fresh temporary directory that is the
// working directory while the test runs.
#pragma once

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolkit_test_util.h"
#include "toolkit/fsel.h"

namespace kadenzo::ui::test {

// A file of `size` bytes.
inline void make_file(const std::filesystem::path& path, std::size_t size = 0) {
    std::ofstream(path) << std::string(size, 'x');
}

class FselTest : public ToolkitTest {
protected:
    static constexpr int kX = 40;
    static constexpr int kY = 250;

    FselTest() {
        start_dir = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("kadenzo_fsel_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~FselTest() override {
        std::filesystem::current_path(start_dir);
        std::filesystem::remove_all(dir);
    }

    void open_selector(const char* mask1 = "*.kdz", const char* mask2 = "") {
        fsel_open(*tk, kX, kY, name, mask1, mask2, &field);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const FselEntry& e : tk->fsel.entries) out.push_back(e.name);
        return out;
    }
    FselGeometry geometry() const { return fsel_geometry(kX, kY); }
    // A point inside row i.
    int row_y(int row) const { return geometry().baseline(row) + 5; }
    // A click at (x, y) as the dialog hands it to the selector.
    int click(int x, int y, int& confirm) {
        press_at(x, y);
        script("release " + std::to_string(x) + " " + std::to_string(y) + "\n");
        return fsel_mouse(*tk, confirm);
    }
    int click_row(int row, int& confirm) { return click(100, row_y(row), confirm); }
    // True when what is on screen is what a full redraw of the list shows.
    bool list_is_as_redrawn() {
        const auto now = pixels();
        fsel_draw_rows(*tk);
        return pixels() == now;
    }

    std::filesystem::path start_dir, dir;
    std::array<char, 36> name{};
    gfx::Rect field{40, 280, 300, 297};
};

}  // namespace kadenzo::ui::test
