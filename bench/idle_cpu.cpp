// Idle CPU of the program: starts the real program, lets it settle, then
// prints the processor time it uses over 10 seconds of waiting for input,
// headless and, when Xvfb is installed, in a window on a virtual X server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kIdleSeconds = 10;

constexpr int kSettleSeconds = 2;

// User plus system time of a running process, from /proc; -1 when it is gone.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    auto fields = line.substr(line.rfind(')') + 2);  // after "pid (name) "
    std::istringstream in(fields);
    std::string skip;
    for (int i = 0; i < 11; ++i) in >> skip;  // state .. cmajflt
    long utime = 0, stime = 0;
    in >> utime >> stime;
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// Runs argv in the run directory, lets it settle, measures its CPU time over
// kIdleSeconds, then ends it. Returns the CPU seconds, or -1.
double run_and_measure(const char* const* argv, const char* display) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(KADENZO_RUN_DIR) != 0) ::_exit(127);
        if (display) ::setenv("DISPLAY", display, 1);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    double before = cpu_seconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    double after = cpu_seconds(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return (before < 0 || after < 0) ? -1 : after - before;
}

void report(const char* what, double cpu, int seconds) {
    if (cpu < 0) {
        std::printf("%-28s could not be measured\n", what);
        return;
    }
    std::printf("%-28s %.3f s CPU in %d s = %.3f %% of one core\n", what, cpu, seconds, 100.0 * cpu / seconds);
}

}  // namespace

int main() {
    std::string script = "/tmp/kadenzo-idle-" + std::to_string(::getpid()) + ".kds";
    std::ofstream(script) << "wait " << (kSettleSeconds + kIdleSeconds + 5) * 1000 << "\nquit\n";
    const char* headless[] = {KADENZO_BINARY, "--headless", "--script", script.c_str(), nullptr};
    report("headless, waiting:", run_and_measure(headless, nullptr), kIdleSeconds);
    std::remove(script.c_str());

    if (::access("/usr/bin/Xvfb", X_OK) != 0) {
        std::printf("window under Xvfb:           Xvfb is not installed\n");
        return 0;
    }
    pid_t xvfb = ::fork();
    if (xvfb == 0) {
        ::execl("/usr/bin/Xvfb", "Xvfb", ":87", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const char* window[] = {KADENZO_BINARY, nullptr};
    report("window under Xvfb, waiting:", run_and_measure(window, ":87"), kIdleSeconds);
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    return 0;
}
