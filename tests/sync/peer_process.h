// The Link test peer as a child process: commands written to its standard
// input, answers read from its standard output line by line.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kadenzo::test {

// Owns one child process and the two pipe ends that reach it. Copying is deleted, so only one
// object closes the descriptors and reaps the child.
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        // If either pipe fails, pid_, to_ and from_ stay at -1: send then writes nothing and line
        // returns "".
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) {
            ::close(in[0]), ::close(in[1]);
            return;
        }
        pid_ = ::fork();
        // In the child, the pipes become standard input and output before execv. execv does not
        // search PATH, so args[0] must be a path. A failed exec exits with 127, which the parent
        // reads as end of file.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // Closing to_ first gives the peer end of file on its input; SIGTERM and waitpid then end the
    // child and reap it.
    ~PeerProcess() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void send(const std::string& command) {
        const std::string line = command + "\n";
        if (to_ >= 0 && ::write(to_, line.data(), line.size()) < 0) return;
    }
    // The next line it writes ("" when it has ended).
    std::string line() {
        std::string out;
        char c = 0;
        while (from_ >= 0 && ::read(from_, &c, 1) == 1 && c != '\n') out += c;
        return out;
    }
    std::string ask(const std::string& command) {
        send(command);
        return line();
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

}  // namespace kadenzo::test
