// Runs the real program as a child process, for end-to-end tests: the
// arguments, the working directory and extra environment are the test's.
#pragma once

#include <string>
#include <vector>

namespace kadenzo::test {

struct ProgramRun {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

ProgramRun run_program(const std::vector<std::string>& args, const std::string& working_dir,
                       const std::vector<std::string>& environment = {});

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

}  // namespace kadenzo::test
