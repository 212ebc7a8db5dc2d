// Child-process runner for the end-to-end tests.
#include "run_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace kadenzo::test {

// Creates a pipe and forks. The child sends both standard output and standard error into the pipe,
// moves to working_dir, adds the environment entries and replaces itself with args[0]. The parent
// keeps only the read end. When the pipe cannot be made, pid stays -1, and a failed fork also
// stores -1, which finish_program treats as nothing to wait for.
RunningProgram start_program(const std::vector<std::string>& args, const std::string& working_dir,
                             const std::vector<std::string>& environment) {
    RunningProgram running;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return running;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::dup2(pipe_fds[1], 2);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        // A failed chdir exits with 127 before exec, so it looks the same as an execv that could
        // not start the program.
        if (::chdir(working_dir.c_str()) != 0) ::_exit(127);
        // Each entry is "NAME=value"; an entry such as "DISPLAY=" sets the variable to an empty
        // value rather than removing it.
        for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        // execv takes a path in args[0] and does not search PATH, and it needs the array to end
        // with a null pointer.
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    running.pid = pid;
    running.output_fd = pipe_fds[0];
    return running;
}

// Reads the pipe until end of file before waiting, so a child that fills the pipe buffer is never
// left blocked while the parent waits for it. Returns exit_code -1 and no output when nothing was
// started.
ProgramRun finish_program(RunningProgram& running) {
    ProgramRun result;
    if (running.pid < 0) return result;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(running.output_fd, buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    ::close(running.output_fd);
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    // Marks the run as consumed, so a second call returns the default result.
    running.pid = -1;
    // A death by signal is reported as 128 plus the signal number, as a shell reports it: SIGKILL
    // (9) gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProgramRun run_program(const std::vector<std::string>& args, const std::string& working_dir,
                       const std::vector<std::string>& environment) {
    RunningProgram running = start_program(args, working_dir, environment);
    return finish_program(running);
}

ProgramRun run_program_within(const std::vector<std::string>& args, const std::string& working_dir, int seconds,
                              const std::vector<std::string>& environment) {
    RunningProgram running = start_program(args, working_dir, environment);
    return finish_program_within(running, seconds);
}

ProgramRun finish_program_within(RunningProgram& running, int seconds) {
    // Copied first because finish_program resets running.pid to -1 while the watchdog may still
    // need it.
    const pid_t pid = running.pid;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and a notify that comes before the wait begins. On
        // a timeout, SIGKILL ends the child, which closes its pipe end and lets finish_program's
        // read loop stop.
        if (!ended.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            killed = true;
            ::kill(pid, SIGKILL);
        }
    });
    ProgramRun result = finish_program(running);
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so the watchdog either sees done before it waits or is woken by the
        // notify.
        done = true;
    }
    ended.notify_one();
    // Joined before killed is read, so the flag can no longer change.
    watchdog.join();
    result.timed_out = killed;
    return result;
}

std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kadenzo-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the directory. On failure the result is an
    // empty string.
    char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

}  // namespace kadenzo::test
