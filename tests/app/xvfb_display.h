// A private X display (Xvfb) for tests of the program's real window, and
// xdotool to find the window and click in it at the program's logical
// coordinates.
#pragma once

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kadenzo::test {

class XvfbDisplay {
public:
    // Starts Xvfb on a display number it picks itself; ok() is false when
    // there is no Xvfb.
    XvfbDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);
            if (fds[0] != 3) ::close(fds[0]);
            if (fds[1] != 3) ::close(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XvfbDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return !display_.empty(); }
    std::string env() const { return "DISPLAY=" + display_; }

    // What a command run on this display printed; empty when it failed.
    std::string run(const std::string& command) const {
        std::string out;
        FILE* pipe = ::popen((env() + " " + command + " 2>/dev/null").c_str(), "r");
        if (!pipe) return out;
        char buf[256];
        size_t n = 0;
        while ((n = ::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        return ::pclose(pipe) == 0 ? out : std::string();
    }

    // The id of the window titled `title`, waiting up to ten seconds for it.
    std::string find_window(const std::string& title) const {
        for (int i = 0; i < 200; ++i) {
            std::string id = run("xdotool search --name '^" + title + "$'");
            if (!id.empty()) return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }

    // A left click at logical (x, y) of a 720 x 348 picture (y up), shown
    // in the window's largest centred 4:3 box.
    bool click(const std::string& window, int x, int y) const {
        const std::string at = move_to(window, x, y);
        return !at.empty() && !run("xdotool " + at + " click 1 && echo done").empty();
    }

    // A left-button drag through logical points, sent as one xdotool command
    // (mousemove A mousedown 1 mousemove B ... mouseup 1), so the press, the
    // moves and the release reach the program at once.
    bool drag(const std::string& window, const std::vector<std::pair<int, int>>& points) const {
        std::string command = "xdotool";
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string at = move_to(window, points[i].first, points[i].second);
            if (at.empty()) return false;
            command += " " + at + (i == 0 ? " mousedown 1" : "");
        }
        return !run(command + " mouseup 1 && echo done").empty();
    }

private:
    // The xdotool command that moves the pointer to logical (x, y) of the
    // window; empty when the window's place cannot be had. The move is to
    // screen coordinates: xdotool sends those through the XTest queue, in
    // order with the button events, where a move relative to a window is a
    // warp that can overtake a button event still queued.
    std::string move_to(const std::string& window, int x, int y) const {
        std::istringstream geometry(run("xdotool getwindowgeometry --shell " + window));
        int left = 0, top = 0, w = 0, h = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("X=", 0) == 0) left = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) top = std::stoi(line.substr(2));
            if (line.rfind("WIDTH=", 0) == 0) w = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) h = std::stoi(line.substr(7));
        }
        if (w <= 0 || h <= 0) return "";
        const int box_w = w * 3 > h * 4 ? h * 4 / 3 : w;
        const int box_h = box_w * 3 / 4;
        const int wx = (w - box_w) / 2 + (2 * x + 1) * box_w / (2 * 720);
        const int wy = (h - box_h) / 2 + (2 * (347 - y) + 1) * box_h / (2 * 348);
        return "mousemove " + std::to_string(left + wx) + " " + std::to_string(top + wy);
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace kadenzo::test
