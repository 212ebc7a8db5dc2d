// A Link peer for the tests and the benchmark, built on the same library as
// the program: it joins the session at the tempo of its first argument and
// takes commands on standard input, one a line, answering on standard
// output: "tempo BPM", "play", "stop", "status" (tempo, peers, playing),
// "grid" (tempo, beat and its monotonic time in ns, quantum 4), "quit".
// It refuses to run where any network interface besides loopback is up.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "link/link_source.h"
#include "link_namespace.h"

namespace {

int64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string why = kadenzo::test::why_not_loopback_only(); !why.empty()) {
        std::fprintf(stderr, "link_test_peer: %s\n", why.c_str());
        return 3;
    }
    const double bpm = argc > 1 ? std::atof(argv[1]) : 120.0;
    std::string reason;
    auto link = kadenzo::drivers::open_link_source(bpm, {}, reason);
    if (!link) {
        std::fprintf(stderr, "link_test_peer: %s\n", reason.c_str());
        return 1;
    }
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        const kadenzo::drivers::SourceState s = link->capture(now_ns(), 4.0);
        if (command == "tempo") {
            double value = 0;
            words >> value;
            link->set_tempo(value, now_ns());
        } else if (command == "play" || command == "stop") {
            link->request_playing(command == "play", now_ns(), 4.0);
        } else if (command == "status") {
            std::printf("tempo %.3f peers %d playing %d\n", s.tempo_bpm, link->peers(), s.playing ? 1 : 0);
        } else if (command == "grid") {
            std::printf("grid %.6f %.9f %lld\n", s.tempo_bpm, s.beat, static_cast<long long>(s.at_ns));
        } else if (command == "quit") {
            break;
        }
        std::fflush(stdout);
    }
    return 0;
}
