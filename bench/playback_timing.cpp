// Playback timing: a dense pattern (20 lines, 64 divisions, a note on every
// division of every line) at 480 PPQN and 240 beats per minute through the
// monitor driver, first while the foreground redraws the whole screen as
// fast as it can (polling the tick between its drawing steps), then with an
// idle screen (the foreground asleep until the clock wakes it). Prints how
// late each send reached the driver against its ideal time, the same for a
// bare clock_nanosleep loop under the same foreground load (the machine's
// floor), the times the monitor driver recorded against the ideal times, and
// the process CPU use. Usage: bench_playback_timing [SECONDS]  (per phase, 60)
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/context.h"
#include "core/division_ticks.h"
#include "drivers/driver_backend.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "playback/clock_thread.h"
#include "playback/driver_header.h"
#include "playback/interface_setup.h"
#include "playback/playback.h"
#include "playback/transport.h"

namespace {

using namespace kadenzo;
using drivers::steady_now_ns;
namespace fs = std::filesystem;

constexpr int kRate = 1920;                     // counts a second: 480 PPQN at 240
constexpr int64_t kDivisionNs = 15'625'000;     // 30 counts
constexpr int64_t kNsPerMinute = 60'000'000'000;

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One send as it reached the driver.
struct SendRecord {
    int64_t sent_ns;
    int64_t due_ns;
    bool division;  // sent by the playback tick (not the stop's sweep)
    int phase;
};

// Everything the bench shares with the measuring back end.
struct Bench {
    std::mutex mutex;
    std::vector<SendRecord> sends;
    Playback* pb = nullptr;
    int phase = 0;
};

// The monitor back end with a stopwatch in front: each send is timed as it
// arrives, then handed on.
class TimedBackend final : public drivers::DriverBackend {
public:
    TimedBackend(std::unique_ptr<drivers::DriverBackend> inner, Bench& bench)
        : inner_(std::move(inner)), bench_(bench) {}
    int open(const void* p) override { return inner_->open(p); }
    int close() override { return inner_->close(); }
    int send_byte(uint8_t b, uint16_t m, int64_t due) override {
        note(due);
        return inner_->send_byte(b, m, due);
    }
    int send_2(uint8_t s, uint8_t d, uint16_t m, int64_t due) override {
        note(due);
        return inner_->send_2(s, d, m, due);
    }
    int send_3(uint8_t s, uint8_t d1, uint8_t d2, uint8_t m, int64_t due) override {
        note(due);
        return inner_->send_3(s, d1, d2, m, due);
    }
    int read(uint8_t* b, int n, uint8_t m) override { return inner_->read(b, n, m); }
    int input_on(drivers::InputCallback cb, uint8_t irq, uint8_t m) override { return inner_->input_on(std::move(cb), irq, m); }
    int load_bank(const fs::path& p) override { return inner_->load_bank(p); }
    int set_hardware(int irq, int port) override { return inner_->set_hardware(irq, port); }
    int set_special(int s, const uint8_t* v) override { return inner_->set_special(s, v); }
    int set_thru(int on, uint16_t m) override { return inner_->set_thru(on, m); }
    int input_off(uint8_t irq, uint8_t m) override { return inner_->input_off(irq, m); }
    std::string last_error() const override { return inner_->last_error(); }

private:
    void note(int64_t due) {
        const int64_t now = steady_now_ns();
        std::lock_guard lock(bench_.mutex);
        const bool division = bench_.pb != nullptr && bench_.pb->in_tick;
        if (bench_.sends.size() < bench_.sends.capacity()) bench_.sends.push_back({now, due, division, bench_.phase});
    }
    std::unique_ptr<drivers::DriverBackend> inner_;
    Bench& bench_;
};

struct Stats {
    std::size_t n = 0;
    double p50 = 0, p99 = 0, max = 0;  // microseconds
};

Stats stats_of(std::vector<int64_t> ns) {
    Stats s;
    s.n = ns.size();
    if (ns.empty()) return s;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return double(ns[std::size_t(q * double(ns.size() - 1))]) / 1000.0; };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = double(ns.back()) / 1000.0;
    return s;
}

void print_stats(const char* what, const Stats& s) {
    std::printf("  %-44s %8zu  p50 %8.1f us  p99 %8.1f us  max %9.1f us\n", what, s.n, s.p50, s.p99, s.max);
}

// The dense pattern: 4 beats of 16 divisions, every line on its own key.
void set_up_document(Context& ctx) {
    ctx.settings.timebase_index = 11;  // 480 PPQN
    ctx.settings.tempo = 240;
    ctx.settings.ball_mode = 2;
    Pattern& p = ctx.patterns[0];
    p.beats_per_measure = 4;
    p.divisions_per_beat = 16;
    recompute_division_ticks(ctx.settings, p);
    for (int line = 0; line < kLineCount; ++line) {
        p.lines[line].channel = 9;
        p.lines[line].key = static_cast<int8_t>(35 + line);
        for (int d = 0; d < 64; ++d) insert_note(ctx, 0, line, d, 1, line % kLoudnessSteps, false);
    }
}

bool write_monitor_driver(const fs::path& path) {
    DriverHeader h;
    set_fixed_text(h.home_name, "monitor");
    h.kind_flags = 1;
    h.class_flags = 1;
    h.driver_id = 6;
    h.output_port_count = 16;
    h.input_port_count = 8;
    set_fixed_text(h.description, "MIDI Monitor File");
    return write_driver_file(path, h, "monitor");
}

gfx::Font bench_font() {
    gfx::FontResult r = gfx::load_font_file("qav001a.fnt");
    if (r.ok()) return std::move(r.font);
    // Without the font file: a font with about as much ink.
    std::vector<uint8_t> glyphs(256 * 13);
    uint32_t state = 12345;
    for (int c = 33; c < 127; ++c)
        for (int row = 2; row < 11; ++row) {
            state = state * 214013 + 2531011;
            glyphs[c * 13 + row] = static_cast<uint8_t>((state >> 16) & 0x7E);
        }
    return gfx::make_font(8, 13, 256, std::move(glyphs)).font;
}

// A whole-screen redraw (26 rows of text, 100 framed boxes) that polls the
// playback tick between its steps, as the pages' drawing routines do.
void redraw_screen(gfx::Kit& kit, const std::vector<std::string>& lines, Playback* pb) {
    auto poll = [pb] {
        if (pb) poll_playback(*pb);
    };
    kit.set_back(0);
    kit.erase_rect(gfx::full_screen());
    kit.set_pen(-1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        poll();
        kit.draw_string(4, 340 - static_cast<int>(i) * kit.font_height(), lines[i]);
    }
    for (int b = 0; b < 100; ++b) {
        poll();
        const int x = (b % 10) * 71 + 2, y = (b / 10) * 34 + 2;
        const gfx::Rect box(x, y, x + 60, y + 28);
        kit.frame_rect(box);
        kit.frame_rect(box.inside());
    }
}

// A playback phase: busy (redrawing without pause) or idle (asleep until the
// clock raises a tick). Returns the CPU seconds it used and the redraws done.
double play_phase(Bench& bench, Playback& pb, gfx::Kit& kit, const std::vector<std::string>& lines, int seconds,
                  bool busy, long& redraws) {
    {
        std::lock_guard lock(bench.mutex);
        ++bench.phase;
    }
    const double cpu0 = cpu_seconds();
    transport(pb, 71, 0);
    const int64_t end = steady_now_ns() + int64_t{seconds} * 1'000'000'000;
    redraws = 0;
    while (steady_now_ns() < end) {
        if (busy) {
            redraw_screen(kit, lines, &pb);
            ++redraws;
        } else {
            pb.sleep_until_tick(100);
            poll_playback(pb);
        }
    }
    transport(pb, 71, 0);
    return cpu_seconds() - cpu0;
}

// The floor: nothing but clock_nanosleep on the same deadlines, on a thread
// set up as the clock's, while the foreground redraws without pause.
std::vector<int64_t> bare_phase(gfx::Kit& kit, const std::vector<std::string>& lines, int seconds, double& cpu) {
    std::vector<int64_t> late;
    late.reserve(std::size_t(seconds) * kRate + 16);
    std::atomic<bool> done{false};
    const double cpu0 = cpu_seconds();
    std::thread sleeper([&] {
        request_realtime_scheduling();
        CountTimeline timeline{steady_now_ns(), kNsPerMinute, int64_t{kRate} * 60};
        for (uint64_t n = 1; n <= uint64_t(seconds) * kRate; ++n) {
            const int64_t due = count_time_ns(timeline, n);
            timespec ts{due / 1'000'000'000, due % 1'000'000'000};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
            }
            late.push_back(steady_now_ns() - due);
        }
        done = true;
    });
    while (!done) redraw_screen(kit, lines, nullptr);
    sleeper.join();
    cpu = cpu_seconds() - cpu0;
    return late;
}

std::vector<int64_t> lateness(const Bench& bench, int phase) {
    std::vector<int64_t> out;
    for (const SendRecord& s : bench.sends)
        if (s.phase == phase && s.division) out.push_back(s.sent_ns - s.due_ns);
    return out;
}

// Division sends whose ideal time is not t0 + k x 15.625 ms for the phase's t0.
std::size_t off_grid(const Bench& bench, int phase, std::size_t& total) {
    std::size_t bad = 0;
    total = 0;
    int64_t t0 = 0;
    for (const SendRecord& s : bench.sends) {
        if (s.phase != phase || !s.division) continue;
        if (total++ == 0) t0 = s.due_ns;
        if ((s.due_ns - t0) % kDivisionNs != 0) ++bad;
    }
    return bad;
}

// The monitor log's times against the ideal times sent, line by line (the
// foreground is the only sender, so the orders agree): the largest
// difference of (recorded - first recorded) against (ideal - first ideal).
void compare_log(const Bench& bench, const fs::path& log) {
    std::ifstream in(log);
    std::vector<int64_t> recorded_us;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int64_t us = 0;
        std::string kind;
        if (line.empty() || line[0] == '#' || !(words >> us >> kind) || kind != "ideal") continue;
        recorded_us.push_back(us);
    }
    if (recorded_us.size() != bench.sends.size() || recorded_us.empty()) {
        std::printf("  monitor log: %zu events against %zu sends; not compared\n", recorded_us.size(),
                    bench.sends.size());
        return;
    }
    int64_t worst = 0;
    for (std::size_t i = 0; i < recorded_us.size(); ++i) {
        const int64_t ideal_us = (bench.sends[i].due_ns - bench.sends[0].due_ns) / 1000;
        const int64_t diff = (recorded_us[i] - recorded_us[0]) - ideal_us;
        worst = std::max(worst, diff < 0 ? -diff : diff);
    }
    std::printf("  monitor log: %zu events, largest difference from the ideal time %lld us "
                "(the log keeps whole microseconds)\n",
                recorded_us.size(), static_cast<long long>(worst));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: %s [seconds]  (per phase, a whole number, at least 1)\n", argv[0]);
        return 2;
    }
    std::string tmpl = (fs::temp_directory_path() / "kadenzo-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "can't make a temporary directory\n");
        return 1;
    }
    const fs::path dir = tmpl;
    if (!write_monitor_driver(dir / "kadenzo.sed")) {
        std::fprintf(stderr, "can't write the driver file into %s\n", dir.c_str());
        return 1;
    }

    Bench bench;
    bench.sends.reserve(std::size_t(seconds) * 2 * 2600 + 100'000);
    auto ctx = std::make_unique<Context>();
    set_up_document(*ctx);
    PlaybackOptions options;
    options.manager.directory = dir;
    options.manager.factory = [&bench](std::string_view name, const drivers::BackendOptions& o) {
        return std::make_unique<TimedBackend>(drivers::make_backend(name, o), bench);
    };
    auto pb = std::make_unique<Playback>(*ctx, std::move(options));
    bench.pb = pb.get();
    install_playback(*pb);
    load_interface(*ctx, pb->manager);
    if (ctx->drv.driver_ready != 1) {
        std::fprintf(stderr, "the monitor driver did not open in %s\n", dir.c_str());
        return 1;
    }
    clock_init(pb->engine, *ctx);

    const gfx::Font font = bench_font();
    gfx::Kit kit(gfx::DeviceMode{720, 348, 16});
    kit.set_font(&font);
    std::vector<std::string> lines;
    for (int row = 0; row < 26; ++row) {
        std::string line;
        for (int col = 0; col < 80; ++col) line += static_cast<char>(33 + (row * 80 + col) % 94);
        lines.push_back(line);
    }

    std::printf("20 lines x 64 divisions, a note on every one, 480 PPQN at 240 (%d counts a second), %d s a phase\n",
                kRate, seconds);
    long redraws = 0;
    const double busy_cpu = play_phase(bench, *pb, kit, lines, seconds, true, redraws);
    const bool realtime = pb->engine.thread.realtime();
    std::printf("busy screen (%ld full redraws, %.0f a second):\n", redraws, double(redraws) / seconds);
    const Stats sends = stats_of(lateness(bench, 1));
    print_stats("send time - ideal time:", sends);
    double bare_cpu = 0;
    const Stats floor = stats_of(bare_phase(kit, lines, seconds, bare_cpu));
    print_stats("bare clock_nanosleep - deadline (the floor):", floor);
    std::printf("  ratio of the p99s: %.2f (clock thread real-time scheduling %s)\n",
                floor.p99 > 0 ? sends.p99 / floor.p99 : 0.0, realtime ? "granted" : "refused");
    std::printf("  process CPU while playing: %.1f %% of one core\n", 100.0 * busy_cpu / seconds);

    const double idle_cpu = play_phase(bench, *pb, kit, lines, seconds, false, redraws);
    std::printf("idle screen (foreground asleep until woken):\n");
    print_stats("send time - ideal time:", stats_of(lateness(bench, 2)));
    std::printf("  process CPU while playing: %.2f %% of one core\n", 100.0 * idle_cpu / seconds);

    for (int phase : {1, 2}) {
        std::size_t total = 0;
        const std::size_t bad = off_grid(bench, phase, total);
        std::printf("  phase %d: %zu of %zu division sends carry an ideal time off the 15.625 ms grid\n", phase, bad,
                    total);
    }
    release_interface(*ctx, pb->manager);  // closes the log
    compare_log(bench, dir / "kadenzo-midi.log");
    pb.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
