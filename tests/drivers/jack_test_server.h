// A JACK server of the test's own: jackd with the dummy back end (no sound
// card needed), under a name no other program uses, stopped at the end.
// jackd asks for real-time scheduling and runs without it when refused; with
// it, a busy machine gives far fewer xruns. Shared by the JACK tests and the
// jitter benchmark.
//
// One such server at a time on the machine: jackd servers that start while
// another one's clients connect share JACK's one shared-memory registry,
// and now and then one of them refuses a client (status 0x21). The test runs
// in parallel with everything else but waits for the other JACK tests.
#pragma once

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kadenzo::drivers {

class JackTestServer {
public:
    // realtime_priority > 0: jackd -R -P that priority (without real-time
    // scheduling the dummy clock runs slow and drops cycles on a busy machine).
    JackTestServer(int sample_rate = 48000, int period_frames = 256, int realtime_priority = 0)
        : name_("kadenzo-test-" + std::to_string(::getpid())) {
        take_machine_lock();
        std::string jackd = find_program("jackd");
        if (jackd.empty()) {
            why_ = "jackd is not installed";
            installed_ = false;
            return;
        }
        std::vector<std::string> args = {jackd, "-n", name_};
        if (realtime_priority > 0) args.insert(args.end(), {"-R", "-P", std::to_string(realtime_priority)});
        args.insert(args.end(), {"-d", "dummy", "-r", std::to_string(sample_rate), "-p", std::to_string(period_frames)});
        if (!spawn(args)) return;
        wait_until_ready();
    }
    ~JackTestServer() {
        stop();
        remove_leftovers();
        if (lock_fd_ >= 0) ::close(lock_fd_);  // lets the next JACK test start its server
    }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    bool installed() const { return installed_; }
    bool ready() const { return ready_; }
    const std::string& name() const { return name_; }
    const std::string& why() const { return why_; }

    // Ends the server (its clients see it shut down).
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && !exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!exited()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        ready_ = false;
    }

private:
    // Held from before the server starts until it has stopped; the kernel
    // lets it go if the test dies.
    void take_machine_lock() {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "kadenzo-jack-test.lock";
        lock_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_fd_ < 0) return;  // unlocked then, as before
        while (::flock(lock_fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    // A server stopped under a connected client leaves that client's
    // semaphore in /dev/shm; the name is this server's alone.
    void remove_leftovers() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
            std::string file = entry.path().filename().string();
            if (file.starts_with("jack_sem.") && file.find("_" + name_ + "_") != std::string::npos) {
                std::filesystem::remove(entry.path(), ec);
            }
        }
    }

    static std::string find_program(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path ? path : "/usr/bin:/bin");
        for (std::string dir; std::getline(dirs, dir, ':');) {
            std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return "";
    }

    bool spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            why_ = "can't start jackd";
            return false;
        }
        return true;
    }

    bool exited() {
        return ::waitpid(pid_, nullptr, WNOHANG) == pid_;
    }

    void wait_until_ready() {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            if (exited()) {
                pid_ = -1;
                why_ = "jackd ended at start-up";
                return;
            }
            jack_status_t status{};
            jack_client_t* probe = jack_client_open(
                "kadenzo-ready", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                &status, name_.c_str());
            if (probe) {
                jack_client_close(probe);
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why_ = "jackd did not answer within 10 s";
        stop();
    }

    std::string name_;
    int lock_fd_ = -1;
    pid_t pid_ = -1;
    bool installed_ = true;
    bool ready_ = false;
    std::string why_;
};

}  // namespace kadenzo::drivers
