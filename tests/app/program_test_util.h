// The real program built in the test's own process, headless, in a fresh
// temporary directory that is the current directory while the test runs.
// The fonts sit in a data directory of their own, so that only what a test
// copies in (a driver, defaults.kdz, kadenzo.ini) is found beside them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "run_program.h"

namespace kadenzo::test {

// Thrown by the test's exit hook: the program ended with this code.
struct ExitCalled {
    int code;
};

inline std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void put_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        dir = make_temp_dir();
        data = dir / "data";
        std::filesystem::create_directory(data);
        for (const char* stem : {"kdz001", "qav001"})
            for (char letter : {'a', 'b', 'c', 'd'}) copy_from_run_dir(std::string(stem) + letter + ".fnt", data);
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~ProgramTest() override {
        program.reset();
        std::filesystem::current_path(old_dir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::filesystem::path run_dir() { return KADENZO_RUN_DIR; }
    void copy_from_run_dir(const std::string& name, const std::filesystem::path& to_dir,
                           const std::string& as = "") {
        std::filesystem::copy_file(run_dir() / name, to_dir / (as.empty() ? name : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The monitor driver installed as the interface: it opens anywhere.
    void install_monitor_driver() { copy_from_run_dir("monitor.drv", dir, "kadenzo.sed"); }

    ProgramEnvironment environment(const std::vector<std::string>& args, const std::string& script) {
        ProgramEnvironment env;
        env.argv = {"kadenzo", "--headless"};
        if (!script.empty()) {
            std::ofstream(dir / "session.kds") << script;
            env.argv.push_back("--script");
            env.argv.push_back((dir / "session.kds").string());
        }
        env.argv.insert(env.argv.end(), args.begin(), args.end());
        env.path_variable = path_variable;
        env.data_dir = data_dir.value_or(data.string());
        env.config_home = config_home;
        env.exit_program = [](int code) { throw ExitCalled{code}; };
        return env;
    }

    // Builds the program and runs its start-up: -1 when it got through, else
    // the exit code with which start-up ended the program.
    int start(const std::vector<std::string>& args = {}, const std::string& script = "") {
        program = std::make_unique<Program>(environment(args, script));
        try {
            program->start_up();
        } catch (const ExitCalled& e) {
            return e.code;
        }
        return -1;
    }

    // Runs the page loop until the program ends; its exit code.
    int run_pages() {
        try {
            program->run_pages();
        } catch (const ExitCalled& e) {
            return e.code;
        }
    }

    Context& ctx() { return *program->ctx; }

    std::filesystem::path dir;
    std::filesystem::path data;
    std::filesystem::path old_dir;
    std::string path_variable;
    std::optional<std::string> data_dir;  // unset: the fonts' directory
    std::string config_home;              // "": no per-user settings folder
    std::unique_ptr<Program> program;
};

}  // namespace kadenzo::test
