// Runs the real program as a child process, for end-to-end tests: the
// arguments, the working directory and extra environment are the test's.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kadenzo::test {

struct ProgramRun {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
    bool timed_out = false;  // killed at the deadline of run_program_within
};

ProgramRun run_program(const std::vector<std::string>& args, const std::string& working_dir,
                       const std::vector<std::string>& environment = {});

// The same, killed (and timed_out set) when it has not ended within
// `seconds`: for runs that must not hang.
ProgramRun run_program_within(const std::vector<std::string>& args, const std::string& working_dir, int seconds,
                              const std::vector<std::string>& environment = {});

// The same in two halves, for a test that acts on the running program.
struct RunningProgram {
    pid_t pid = -1;
    int output_fd = -1;
};
RunningProgram start_program(const std::vector<std::string>& args, const std::string& working_dir,
                             const std::vector<std::string>& environment = {});
// Reads the output to its end and waits for the exit.
ProgramRun finish_program(RunningProgram& running);
// The same, killed (and timed_out set) when it has not ended within `seconds`.
ProgramRun finish_program_within(RunningProgram& running, int seconds);

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

}  // namespace kadenzo::test
