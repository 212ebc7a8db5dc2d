// Clock jitter: runs the playback clock at its highest rate (480 PPQN at 240
// beats per minute, 1920 counts a second) for N seconds and prints how late
// each count woke against its ideal deadline, next to a bare
// clock_nanosleep loop measured in the same run (the machine's floor), with
// the process CPU use of each. Usage: bench_clock_jitter [seconds]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "model/context.h"
#include "drivers/core/driver_backend.h"
#include "engine/clock_engine.h"

namespace {

using kadenzo::drivers::steady_now_ns;

constexpr int kRate = 1920;
constexpr int64_t kMinute = 60'000'000'000;

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void report(const char* what, std::vector<int64_t> late_ns, double cpu, int seconds) {
    if (late_ns.empty()) {
        std::printf("%-34s no counts\n", what);
        return;
    }
    std::sort(late_ns.begin(), late_ns.end());
    auto at = [&](double q) { return double(late_ns[size_t(q * double(late_ns.size() - 1))]) / 1000.0; };
    std::printf("%-34s %7zu counts  p50 %7.1f us  p99 %7.1f us  max %8.1f us  CPU %.2f %% of one core\n", what,
                late_ns.size(), at(0.5), at(0.99), double(late_ns.back()) / 1000.0, 100.0 * cpu / seconds);
}

// The engine's own path: clock_start with a clock byte at every count, each
// send recording its lateness against the count's ideal time.
std::vector<int64_t> run_engine(int seconds, double& cpu, bool& realtime) {
    auto ctx = std::make_unique<kadenzo::Context>();
    ctx->settings.timebase_index = 11;  // 480 PPQN
    ctx->settings.tempo = 240;
    ctx->mctrl.send_start_stop = 1;
    ctx->rt.pattern_length = 16;
    std::vector<int64_t> late;
    late.reserve(size_t(seconds) * kRate + 1000);
    kadenzo::ClockEngine engine(ctx->rt, kadenzo::ClockLinks{
        [&late](uint8_t, uint16_t, int64_t due_ns) {
            if (late.size() < late.capacity()) late.push_back(steady_now_ns() - due_ns);
        },
        {}});
    kadenzo::clock_reset(engine, *ctx);
    engine.counters.clock_out_countdown = 1;  // every count, not every 20th
    engine.counters.clock_out_reload = 1;
    double before = cpu_seconds();
    if (!kadenzo::clock_start(engine, *ctx, [] {})) {
        std::printf("the clock could not start\n");
        return late;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    kadenzo::clock_stop(engine);
    cpu = cpu_seconds() - before;
    realtime = engine.thread.realtime();
    return late;
}

// The floor: nothing but clock_nanosleep on the same deadlines, in a thread
// set up like the clock's (real-time scheduling asked for when `realtime`).
std::vector<int64_t> run_bare(int seconds, bool realtime, double& cpu) {
    std::vector<int64_t> late;
    late.reserve(size_t(seconds) * kRate);
    double before = cpu_seconds();
    std::thread([&] {
        if (realtime) kadenzo::drivers::raise_this_thread();
        kadenzo::CountTimeline timeline{steady_now_ns(), kMinute, int64_t{kRate} * 60};
        for (uint64_t n = 1; n <= uint64_t(seconds) * kRate; ++n) {
            int64_t due = kadenzo::count_time_ns(timeline, n);
            timespec ts{due / 1'000'000'000, due % 1'000'000'000};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
            }
            late.push_back(steady_now_ns() - due);
        }
    }).join();
    cpu = cpu_seconds() - before;
    return late;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: %s [seconds]  (a whole number of seconds, at least 1)\n", argv[0]);
        return 2;
    }
    std::printf("clock at %d counts a second for %d s each (lateness of each wake against its deadline)\n",
                kRate, seconds);
    double cpu = 0;
    bool realtime = false;
    auto engine = run_engine(seconds, cpu, realtime);
    report("clock thread:", std::move(engine), cpu, seconds);
    std::printf("  (real-time scheduling %s)\n", realtime ? "granted" : "refused: normal scheduling");
    auto same_setup = run_bare(seconds, true, cpu);
    report("bare clock_nanosleep, same setup:", std::move(same_setup), cpu, seconds);
    auto plain = run_bare(seconds, false, cpu);
    report("bare clock_nanosleep, plain thread:", std::move(plain), cpu, seconds);
    return 0;
}
