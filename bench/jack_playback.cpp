// Delivered timing of the whole playback path: a pattern with a note on
// every sixteenth at 120 BPM, played by the program's own playback (clock
// thread, page loop waiting as the program's does, JACK driver) into a
// recording client on a dummy JACK server of its own, on an idle machine,
// with both cores loaded by a competing process, and under heavy load
// (stress-ng --cpu 8 --vm 2 --vm-bytes 256M --io 2). For each phase: notes,
// missing, doubled, late (not in their cycle), delivered - ideal (less the
// driver's constant latency) p50/p99/max, and the start latency from the key
// press to the first note. Then the same pattern through the monitor driver
// (sent as each division falls due), idle and heavily loaded: the time each
// note on reached the driver against its ideal time, from the driver's log,
// and the divisions skipped. Then the input latency: bytes written into the
// monitor driver's pipe until the page loop has them. The priority the
// timing threads got is printed first; run it as a user without real-time
// rights (RLIMIT_RTPRIO 0) to see the fallback.
//
// Usage: bench_jack_playback [SECONDS]  (per phase, 20)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "drivers/builtin/builtin_backends.h"
#include "drivers/core/thread_priority.h"
#include "drivers/jack/jack_backend.h"
#include "jack_probe.h"
#include "sixteenths.h"
#include "jack_test_server.h"
#include "engine/input_callback.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace {

using namespace kadenzo;
using drivers::steady_now_ns;
namespace fs = std::filesystem;

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

Stats stats_of(std::vector<int64_t> ns) {
    Stats s;
    if (ns.empty()) return s;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return double(ns[std::size_t(q * double(ns.size() - 1))]) / 1000.0; };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = double(ns.back()) / 1000.0;
    return s;
}

// A private folder with the driver files of the run directory, one of them
// installed as kadenzo.sed.
fs::path driver_folder(const std::string& driver) {
    fs::path dir = fs::temp_directory_path() / ("kadenzo-bench-" + std::to_string(::getpid()) + "-" + driver);
    fs::create_directories(dir);
    fs::copy_file(fs::path(KADENZO_RUN_DIR) / (driver + ".drv"), dir / "kadenzo.sed",
                  fs::copy_options::overwrite_existing);
    return dir;
}

void set_up_pattern(Context& ctx) {
    ctx.settings.tempo = 120;
    bench::set_up_sixteenths(ctx);
}

enum class Load { none, cpu, heavy };

// A bounded competing load, or none when stress-ng is missing.
pid_t start_load(Load kind, int seconds) {
    const std::string timeout = std::to_string(seconds) + "s";
    std::vector<std::string> args = {"stress-ng", "--cpu", "2", "--timeout", timeout, "--quiet"};
    if (kind == Load::heavy)
        args = {"stress-ng", "--cpu", "8", "--vm", "2", "--vm-bytes", "256M", "--io", "2", "--timeout", timeout,
                "--quiet"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "stress-ng", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void stop_load(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Installs the playback and opens the driver the folder holds; says so when it does not open.
bool open_driver(Playback& pb, const char* what) {
    install_playback(pb);
    load_interface(pb.ctx, pb.manager);
    if (pb.ctx.drv.driver_ready == 1) return true;
    std::fprintf(stderr, "the %s driver did not open\n", what);
    return false;
}

struct Phase {
    const char* name;
    Load load;
};

// Plays for `seconds` with the main thread as the page loop: it sleeps until
// a division was played and polls, as the program's page loop does.
// Returns the timeline of the playback.
CountTimeline play_for(Playback& pb, const Phase& phase, int seconds, int64_t& press) {
    pid_t load = phase.load != Load::none ? start_load(phase.load, seconds + 5) : -1;
    if (phase.load != Load::none && load <= 0) std::printf("  (stress-ng not found: the phase runs unloaded)\n");
    if (load > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    press = steady_now_ns();
    transport(pb, TransportCommand::play_stop);
    const CountTimeline timeline = pb.engine.thread.timeline();
    const int64_t end = press + int64_t{seconds} * 1'000'000'000;
    while (steady_now_ns() < end) {
        pb.sleep_until_tick(50);
        poll_playback(pb);
    }
    transport(pb, TransportCommand::play_stop);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop_load(load);
    return timeline;
}

// Plays a phase into the JACK recorder, then reads what it got.
void play_phase(Playback& pb, drivers::JackProbe& recorder, const Phase& phase, int seconds) {
    recorder.forget();
    const auto* jack = dynamic_cast<const drivers::JackBackend*>(pb.manager.backend(active_driver_id(pb.ctx)));
    const uint64_t handed_late = jack ? jack->handed_late() : 0;
    const int xruns = recorder.xruns();
    int64_t press = 0;
    const CountTimeline timeline = play_for(pb, phase, seconds, press);

    const int64_t latency = pb.manager.backend(active_driver_id(pb.ctx))->latency_ns();
    const int64_t division_counts = pb.ctx.patterns[0].division_ticks[0];
    const int64_t t0_jack = recorder.jack_time_ns(timeline.t0_ns);
    const int64_t frame_ns = 1'000'000'000 / recorder.sample_rate();
    std::map<int64_t, int> seen;  // division -> note ons received
    std::vector<int64_t> offsets;
    int64_t first = -1, late = 0, last_index = -1;
    for (const drivers::ProbeEvent& e : recorder.received()) {
        if (e.length != 3 || (e.bytes[0] & 0xF0) != 0x90 || e.bytes[2] == 0) continue;
        if (first < 0) first = e.time_ns;
        // The division nearest to its time; its key tells its place in the
        // measure, so one heard in another division counts as late.
        const int64_t division_ns = count_time_ns(timeline, uint64_t(division_counts)) - timeline.t0_ns;
        const int64_t index = (e.time_ns - latency - t0_jack + division_ns / 2) / division_ns;
        if (index % 16 != e.bytes[1] - 36) ++late;
        const int64_t ideal = t0_jack + count_time_ns(timeline, uint64_t(index * division_counts)) - timeline.t0_ns;
        const int64_t off = e.time_ns - ideal - latency;
        ++seen[index];
        last_index = std::max(last_index, index);
        offsets.push_back(std::abs(off));
        if (std::abs(off) > frame_ns) ++late;
    }
    int64_t missing = 0, doubled = 0;
    for (int64_t i = 0; i <= last_index; ++i) {
        auto it = seen.find(i);
        if (it == seen.end()) ++missing;
        else if (it->second > 1) doubled += it->second - 1;
    }
    const Stats s = stats_of(offsets);
    std::printf("  %-7s notes %5zu  missing %3lld  doubled %3lld  late %3lld  |delivered - ideal| p50 %7.1f us  p99 %8.1f us  max %8.1f us  start latency %6.2f ms\n",
                phase.name, offsets.size(), static_cast<long long>(missing), static_cast<long long>(doubled),
                static_cast<long long>(late), s.p50, s.p99, s.max,
                first < 0 ? -1.0 : double(first - recorder.jack_time_ns(press)) / 1e6);
    // Late notes come from Kadenzo handing them over late, or from cycles
    // the JACK server itself ran late (its xruns).
    std::printf("          handed over after their ideal time %llu, server xruns %d\n",
                static_cast<unsigned long long>(jack ? jack->handed_late() - handed_late : 0),
                recorder.xruns() - xruns);
}

// The server's own xruns under the heavy load with nothing playing: the
// share of the late notes that is not Kadenzo's to mend.
void server_alone(drivers::JackProbe& recorder, int seconds) {
    const int xruns = recorder.xruns();
    const pid_t load = start_load(Load::heavy, seconds + 1);
    if (load <= 0) return;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop_load(load);
    std::printf("  heavy load, nothing playing: server xruns %d\n", recorder.xruns() - xruns);
}

int jack_phases(int seconds) {
    drivers::JackTestServer server(48000, 256, 70);
    if (!server.ready()) {
        std::fprintf(stderr, "no JACK server: %s\n", server.why().c_str());
        return 1;
    }
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    const fs::path dir = driver_folder("jack");
    Context ctx;
    PlaybackOptions options;
    options.manager.directory = dir;
    options.manager.factory = drivers::builtin_backends();
    Playback pb(ctx, std::move(options));
    if (!open_driver(pb, "JACK")) return 1;
    drivers::JackProbe recorder("recorder", 1, 0);
    if (!recorder.ok() || !recorder.connect("Kadenzo:out_1", recorder.port("in_1"))) {
        std::fprintf(stderr, "can't set up the recording client\n");
        return 1;
    }
    set_up_pattern(ctx);
    std::printf("JACK playback: a sixteenth at 120 BPM for %d s a phase, %u Hz, %u-frame periods (%.2f ms), "
                "driver latency %.2f ms\n",
                seconds, recorder.sample_rate(), recorder.period_frames(),
                1e3 * recorder.period_frames() / recorder.sample_rate(),
                double(pb.manager.backend(active_driver_id(ctx))->latency_ns()) / 1e6);
    for (const Phase& phase : {Phase{"idle", Load::none}, Phase{"loaded", Load::cpu}, Phase{"heavy", Load::heavy}})
        play_phase(pb, recorder, phase, seconds);
    server_alone(recorder, seconds);
    release_interface(ctx, pb.manager);
    fs::remove_all(dir);
    return 0;
}

// The note ons of a monitor log: ideal time and the time the send reached
// the driver, in microseconds since the driver opened.
struct Handed {
    int64_t ideal_us = 0, handed_us = 0;
};

std::vector<Handed> note_ons_of_log(const fs::path& log) {
    std::vector<Handed> out;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int64_t us = 0;
        std::string kind, mask, status, key, velocity, handed;
        if (!(words >> us >> kind >> mask >> status >> key >> velocity >> handed) || kind != "ideal") continue;
        if (status.size() != 2 || status[0] != '9' || velocity == "00" || handed != "handed") continue;
        Handed h{us, 0};
        if (words >> h.handed_us) out.push_back(h);
    }
    return out;
}

// The pattern through the monitor driver, sent as each division falls due:
// when each note on reached the driver against its ideal time, and the
// divisions that were skipped (their note ons dropped by the stall rule).
int monitor_phases(int seconds) {
    const fs::path dir = driver_folder("monitor");
    std::printf("monitor driver (sent as they fall due), the same pattern:\n");
    for (const Phase& phase : {Phase{"idle", Load::none}, Phase{"heavy", Load::heavy}}) {
        Context ctx;
        PlaybackOptions options;
        options.manager.directory = dir;
        options.manager.factory = drivers::builtin_backends();
        Playback pb(ctx, std::move(options));
        if (!open_driver(pb, "monitor")) return 1;
        set_up_pattern(ctx);
        int64_t press = 0;
        const CountTimeline timeline = play_for(pb, phase, seconds, press);
        const int64_t division_us = (count_time_ns(timeline, uint64_t(ctx.patterns[0].division_ticks[0])) -
                                     timeline.t0_ns) / 1000;
        release_interface(ctx, pb.manager);
        const std::vector<Handed> notes = note_ons_of_log(dir / "kadenzo-midi.log");
        std::vector<int64_t> late;
        int64_t skipped = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            late.push_back(std::max<int64_t>(0, notes[i].handed_us - notes[i].ideal_us) * 1000);
            if (i > 0) skipped += std::max<int64_t>(0, (notes[i].ideal_us - notes[i - 1].ideal_us + division_us / 2) / division_us - 1);
        }
        const Stats st = stats_of(late);
        std::printf("  %-7s note ons %5zu  divisions skipped %3lld  handed - ideal p50 %7.1f us  p99 %8.1f us  max %8.1f us\n",
                    phase.name, notes.size(), static_cast<long long>(skipped), st.p50, st.p99, st.max);
    }
    fs::remove_all(dir);
    return 0;
}

// Input latency: bytes written into the monitor driver's pipe until the page
// loop, woken by the input, has them in hand.
int input_latency() {
    const fs::path dir = driver_folder("monitor");
    Context ctx;
    PlaybackOptions options;
    options.manager.directory = dir;
    options.manager.factory = drivers::builtin_backends();
    Playback pb(ctx, std::move(options));
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    pb.wake = [&] {
        std::lock_guard lock(mutex);
        wake = true;
        woken.notify_all();
    };
    install_playback(pb);
    load_interface(ctx, pb.manager);
    if (ctx.drv.driver_ready != 1) {
        std::fprintf(stderr, "the monitor driver did not open\n");
        return 1;
    }
    const fs::path pipe = dir / "kadenzo-midi.in";
    std::ofstream writer(pipe, std::ios::binary);
    std::vector<int64_t> latencies;
    for (int i = 0; i < 300; ++i) {
        const char note[3] = {char(0x99), char(36), char(100)};
        const int64_t written = steady_now_ns();
        writer.write(note, 3);
        writer.flush();
        // The page loop: asleep until woken (or its 50 ms idle timeout).
        for (;;) {
            {
                std::unique_lock lock(mutex);
                woken.wait_for(lock, std::chrono::milliseconds(50), [&] { return wake; });
                wake = false;
            }
            if (raw_data_waiting(ctx.rt) >= 3) break;
        }
        latencies.push_back(steady_now_ns() - written);
        for (uint8_t b; raw_data_pop(ctx.rt, b);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Stats s = stats_of(latencies);
    std::printf("input latency (pipe to page loop), %zu notes: p50 %.1f us  p99 %.1f us  max %.1f us\n",
                latencies.size(), s.p50, s.p99, s.max);
    writer.close();
    release_interface(ctx, pb.manager);
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_jack_playback [SECONDS]\n");
        return 2;
    }
    // As the program does at start-up, where the memory-lock limit allows it.
    const bool locked = drivers::lock_memory();
    std::printf("timing threads: %s, memory %s\n", drivers::describe(drivers::probe_thread_priority()).c_str(),
                locked ? "locked" : "not locked");
    int rc = jack_phases(seconds);
    if (monitor_phases(seconds) != 0) rc = 1;
    return input_latency() != 0 ? 1 : rc;
}
