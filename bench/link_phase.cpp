// Phase against a Link peer, at the port: a Link peer (in this process, on
// the same library) holds a session at 123 BPM and starts it; Kadenzo joins
// with the JACK driver on a dummy JACK server of its own and plays a note on
// every sixteenth; a recording client takes the notes with their JACK times.
// Each note is measured against the peer's beat grid (less the driver's
// constant latency): first at the peer's tempo, then after the peer moved to
// 140 BPM. Runs inside a loopback-only network namespace (it re-runs itself
// there), so no session ever reaches the real network.
//
// Usage: bench_link_phase [SECONDS]  (per phase, 10)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drivers/builtin/builtin_backends.h"
#include "model/context.h"
#include "link/link_source.h"
#include "jack_probe.h"
#include "jack_test_server.h"
#include "link_namespace.h"
#include "sixteenths.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/sync_math.h"
#include "engine/transport.h"

namespace {

using namespace kadenzo;
using drivers::steady_now_ns;
namespace fs = std::filesystem;

// The peer's grid as it stood over time: Link goes on measuring the time
// between the peers, so a note is measured against the grid of its moment.
std::vector<BeatPoint> peer_grids;

// The page loop for `seconds`: playback ticks and the tempo source's polls,
// and the peer's grid every pass. As in the program, the clock thread plays
// each division itself at its time (at real-time priority); this thread
// only shows and follows.
void run_page_loop(Playback& pb, drivers::TempoSource& peer, double seconds) {
    const int64_t end = steady_now_ns() + static_cast<int64_t>(seconds * 1e9);
    while (steady_now_ns() < end) {
        pb.sleep_until_tick(20);
        poll_playback(pb);
        sync_transport_poll(pb);
        const drivers::SourceState s = peer.capture(steady_now_ns(), 4.0);
        peer_grids.push_back({s.tempo_bpm, s.beat, s.at_ns});
    }
}

const BeatPoint& grid_at(int64_t ns) {
    auto it = std::lower_bound(peer_grids.begin(), peer_grids.end(), ns,
                               [](const BeatPoint& g, int64_t t) { return g.at_ns < t; });
    return it == peer_grids.end() ? peer_grids.back() : *it;
}

// |note time - the peer's sixteenth nearest to it| in us, less the latency.
void report(const char* name, const std::vector<drivers::ProbeEvent>& notes, drivers::JackProbe& recorder,
            int64_t latency, int64_t from_ns, int64_t to_ns) {
    std::vector<double> errors;
    double sum = 0;
    for (const drivers::ProbeEvent& e : notes) {
        if (e.length != 3 || (e.bytes[0] & 0xF0) != 0x90 || e.bytes[2] == 0) continue;
        // The grid in JACK time: the peer's steady times shifted by the offset.
        const int64_t shift = recorder.jack_time_ns(from_ns) - from_ns;
        const int64_t heard = e.time_ns - latency - shift;  // in steady time
        if (heard < from_ns || heard > to_ns) continue;
        const BeatPoint& grid = grid_at(heard);
        const double beat = std::round(beat_at_ns(grid, heard) * 4.0) / 4.0;
        const double error_us = static_cast<double>(heard - beat_time_ns(grid, beat)) / 1000.0;
        errors.push_back(std::fabs(error_us));
        sum += error_us;
    }
    if (errors.empty()) {
        std::printf("  %-26s no notes\n", name);
        return;
    }
    std::sort(errors.begin(), errors.end());
    auto at = [&](double q) { return errors[static_cast<std::size_t>(q * static_cast<double>(errors.size() - 1))]; };
    std::printf("  %-26s notes %4zu  |phase error| p50 %7.1f us  p99 %7.1f us  max %7.1f us  mean %+7.1f us\n",
                name, errors.size(), at(0.5), at(0.99), errors.back(), sum / static_cast<double>(errors.size()));
}

int run(double seconds) {
    if (const std::string why = test::why_not_loopback_only(); !why.empty()) {
        std::fprintf(stderr, "bench_link_phase: %s\n", why.c_str());
        return 1;
    }
    drivers::JackTestServer server(48000, 256, 70);
    if (!server.ready()) {
        std::fprintf(stderr, "no JACK server: %s\n", server.why().c_str());
        return 1;
    }
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
    std::string reason;
    auto peer = drivers::open_link_source(123.0, {}, reason);
    if (!peer) return std::fprintf(stderr, "%s\n", reason.c_str()), 1;
    // Sessions that meet within half a second of their start take either
    // one's tempo; a second later the peer's is the older one, and its 123
    // BPM the session's.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const fs::path dir = fs::temp_directory_path() / ("kadenzo-bench-link-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(KADENZO_RUN_DIR) / "jack.drv", dir / "kadenzo.sed", fs::copy_options::overwrite_existing);
    Context ctx;
    PlaybackOptions options;
    options.manager.directory = dir;
    options.manager.factory = drivers::builtin_backends();
    Playback pb(ctx, std::move(options));
    install_playback(pb);
    load_interface(ctx, pb.manager);
    drivers::JackProbe recorder("recorder", 1, 0);
    if (ctx.drv.driver_ready != 1 || !recorder.ok() || !recorder.connect("Kadenzo:out_1", recorder.port("in_1")))
        return std::fprintf(stderr, "the JACK driver or the recorder did not open\n"), 1;
    bench::set_up_sixteenths(ctx);
    pb.sync.open = [](ClockSync, double bpm, std::function<void()> on_change, std::string& why) {
        return drivers::open_link_source(bpm, std::move(on_change), why);
    };
    if (const std::string why = choose_clock_sync(pb, ClockSync::link); !why.empty())
        return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    // Link measures the time between the peers for a while after they meet.
    run_page_loop(pb, *peer, 3.0);
    std::printf("Link phase at the port: Kadenzo (JACK driver, 48 kHz, 256-frame periods, latency %.2f ms) "
                "against a Link peer, %d peer(s), %.0f s a phase\n",
                double(pb.manager.backend(active_driver_id(ctx))->latency_ns()) / 1e6, peer->peers(), seconds);
    peer->request_playing(true, steady_now_ns(), 4.0);
    const int64_t start = steady_now_ns();
    run_page_loop(pb, *peer, seconds);
    const int64_t change = steady_now_ns();
    peer->set_tempo(140.0, change);
    run_page_loop(pb, *peer, seconds);
    const int64_t end = steady_now_ns();
    peer->request_playing(false, end, 4.0);
    run_page_loop(pb, *peer, 2.5);

    const int64_t latency = pb.manager.backend(active_driver_id(ctx))->latency_ns();
    const auto notes = recorder.received();
    report("at 123 BPM", notes, recorder, latency, start, change);
    // Within one beat of the change Kadenzo takes the new tempo; measured after that.
    report("after the peer's 140 BPM", notes, recorder, latency, change + 430'000'000, end);
    std::printf("  Kadenzo showed %d BPM; still playing after the peer's stop: %s\n", ctx.settings.tempo,
                ctx.rt.playing != 0 ? "yes" : "no");
    release_interface(ctx, pb.manager);
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (seconds <= 0) return std::fprintf(stderr, "usage: bench_link_phase [SECONDS]\n"), 2;
    if (test::in_test_namespace()) return run(seconds);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status = std::system(test::in_loopback_namespace(self + " " + std::to_string(seconds)).c_str());
    if (status != 0) std::fprintf(stderr, "bench_link_phase: could not run in a network namespace of its own\n");
    return status == 0 ? 0 : 1;
}
