// Playback timing: a dense pattern (20 lines, 64 divisions, a note on every
// division of every line) at 480 PPQN and 240 beats per minute through the
// monitor driver, first while the foreground redraws the whole screen as
// fast as it can (polling the tick between its drawing steps), then with an
// idle screen (the foreground asleep until the clock wakes it). Prints how
// late each send reached the driver against its ideal time, the same for a
// bare clock_nanosleep loop run beside it (the machine's floor), the times
// the monitor driver recorded against the ideal times, and the process CPU.
// A third phase plays a fast score on the score page, which follows it (the
// marker moves every 250 ms measure, the view jumps every 27 measures).
// Usage: bench_playback_timing [SECONDS]  (per phase, 60)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "drivers/builtin/builtin_backends.h"
#include "drivers/core/driver_backend.h"
#include "gfx/font.h"
#include "gfx/kit.h"
#include "engine/clock_thread.h"
#include "engine/driver_header.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/transport.h"
#include "platform/headless_platform.h"
#include "pages/score/score_page.h"
#include "toolkit/input.h"
#include "shell/program_toolkit.h"

namespace {

using namespace kadenzo;
using drivers::steady_now_ns;
namespace fs = std::filesystem;

constexpr int kRate = 1920;                     // counts a second: 480 PPQN at 240
constexpr int64_t kDivisionCounts = 30;         // 15.625 ms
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
    transport(pb, TransportCommand::play_stop);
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
    transport(pb, TransportCommand::play_stop);
    return cpu_seconds() - cpu0;
}

// The floor: nothing but clock_nanosleep on the same deadlines, on a thread
// set up as the clock's, running beside the playback so both see the same
// machine at the same moment.
void bare_loop(int seconds, std::vector<int64_t>& late) {
    drivers::raise_this_thread();
    CountTimeline timeline{steady_now_ns(), kNsPerMinute, int64_t{kRate} * 60};
    for (uint64_t n = 1; n <= uint64_t(seconds) * kRate; ++n) {
        const int64_t due = count_time_ns(timeline, n);
        timespec ts{due / 1'000'000'000, due % 1'000'000'000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
        }
        late.push_back(steady_now_ns() - due);
    }
}

// Every division send's lateness, or (first_only) only that of each
// division's first send: when the tick began sending.
std::vector<int64_t> lateness(const Bench& bench, int phase, bool first_only = false) {
    std::vector<int64_t> out;
    int64_t last_due = -1;
    for (const SendRecord& s : bench.sends) {
        if (s.phase != phase || !s.division || (first_only && s.due_ns == last_due)) continue;
        out.push_back(s.sent_ns - s.due_ns);
        last_due = s.due_ns;
    }
    return out;
}

// The ideal times of a phase's divisions: each must be exactly the time of a
// whole clock count, t0 + n / 1920 s (`inexact` counts those that are not),
// and consecutive divisions 30 counts apart. A foreground stalled for more
// than a whole division makes the next one start from the count at which it
// was finally played (`moved` counts those starts).
struct GridCheck {
    std::size_t divisions = 0, inexact = 0, moved = 0;
};

GridCheck check_grid(const Bench& bench, int phase) {
    GridCheck g;
    const CountTimeline timeline{0, kNsPerMinute, int64_t{kRate} * 60};
    int64_t t0 = 0, last_due = 0, last_count = 0;
    for (const SendRecord& s : bench.sends) {
        if (s.phase != phase || !s.division || (g.divisions > 0 && s.due_ns == last_due)) continue;
        if (g.divisions++ == 0) t0 = s.due_ns;
        const int64_t n = std::llround(double(s.due_ns - t0) * kRate / 1e9);
        if (t0 + count_time_ns(timeline, static_cast<uint64_t>(n)) != s.due_ns) ++g.inexact;
        if (g.divisions > 1 && n - last_count != kDivisionCounts) ++g.moved;
        last_due = s.due_ns;
        last_count = n;
    }
    return g;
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

// The screen the foreground redraws: 26 rows of 80 characters and 100 boxes.
struct Screen {
    gfx::Font font = bench_font();
    gfx::Kit kit{gfx::DeviceMode{720, 348, 16}};
    std::vector<std::string> lines;
    Screen() {
        kit.set_font(&font);
        for (int row = 0; row < 26; ++row) {
            std::string line;
            for (int col = 0; col < 80; ++col) line += static_cast<char>(33 + (row * 80 + col) % 94);
            lines.push_back(line);
        }
    }
};

void busy_phase(Bench& bench, Playback& pb, Screen& screen, int seconds) {
    long redraws = 0;
    std::vector<int64_t> bare;
    bare.reserve(std::size_t(seconds) * kRate + 16);
    std::thread sleeper(bare_loop, seconds, std::ref(bare));
    const double cpu = play_phase(bench, pb, screen.kit, screen.lines, seconds, true, redraws);
    sleeper.join();
    const bool realtime = pb.engine.thread.realtime();
    std::printf("busy screen (%ld full redraws, %.0f a second):\n", redraws, double(redraws) / seconds);
    const Stats sends = stats_of(lateness(bench, 1));
    print_stats("send time - ideal time:", sends);
    print_stats("the same, first send of each division:", stats_of(lateness(bench, 1, true)));
    const Stats floor = stats_of(std::move(bare));
    print_stats("bare clock_nanosleep - deadline (the floor):", floor);
    std::printf("  ratio of the p99s: %.2f (clock thread real-time scheduling %s)\n",
                floor.p99 > 0 ? sends.p99 / floor.p99 : 0.0, realtime ? "granted" : "refused");
    std::printf("  process CPU while playing (the floor's thread included): %.1f %% of one core\n",
                100.0 * cpu / seconds);
}

void idle_phase(Bench& bench, Playback& pb, Screen& screen, int seconds) {
    long redraws = 0;
    const double cpu = play_phase(bench, pb, screen.kit, screen.lines, seconds, false, redraws);
    std::printf("idle screen (foreground asleep until woken):\n");
    print_stats("send time - ideal time:", stats_of(lateness(bench, 2)));
    print_stats("the same, first send of each division:", stats_of(lateness(bench, 2, true)));
    std::printf("  process CPU while playing: %.2f %% of one core\n", 100.0 * cpu / seconds);
}

// The fast score: every measure plays pattern 2, one beat of 16 divisions
// (250 ms at 240) with a note on every division of every line; the view
// jumps every 27 measures.
void set_up_score(Context& ctx) {
    Pattern& p = ctx.patterns[1];
    p.beats_per_measure = 1;
    p.divisions_per_beat = 16;
    recompute_division_ticks(ctx.settings, p);
    for (int line = 0; line < kLineCount; ++line) {
        p.lines[line].channel = 9;
        p.lines[line].key = static_cast<int8_t>(35 + line);
        for (int d = 0; d < 16; ++d) insert_note(ctx, 1, line, d, 1, line % kLoudnessSteps, false);
    }
    ctx.score.measure_count = kMeasureSlots;
    std::fill(ctx.score.pat.begin(), ctx.score.pat.end(), int16_t{1});
    ctx.play_settings.set_range(PlayRange::all);
    ctx.play_settings.loop_play = 1;
    ctx.play_settings.follow_play = 1;
}

void score_phase(Bench& bench, Playback& pb, Screen& screen, int seconds) {
    Context& ctx = pb.ctx;
    set_up_score(ctx);
    platform::HeadlessPlatform platform{720, 348};
    ui::ProgramToolkit tk(ctx, screen.kit, platform);
    tk.ui_font = &screen.font;
    ui::toolkit_start(tk);
    ScorePage page(tk, pb, PageServices{});
    page.score_build();
    page.redraw(nullptr, kRedrawAll);
    {
        std::lock_guard lock(bench.mutex);
        ++bench.phase;
    }
    const double cpu0 = cpu_seconds();
    transport(pb, TransportCommand::play_stop);
    const int64_t end = steady_now_ns() + int64_t{seconds} * 1'000'000'000;
    long jumps = 0;
    while (steady_now_ns() < end) {
        pb.sleep_until_tick(100);
        poll_playback(pb);
        const int first = ctx.score.first_measure;
        page.follow_playback();
        jumps += ctx.score.first_measure != first;
    }
    transport(pb, TransportCommand::play_stop);
    const double cpu = cpu_seconds() - cpu0;
    std::printf("score page following a score of 250 ms measures (%ld view jumps, %.1f a second):\n", jumps,
                double(jumps) / seconds);
    print_stats("send time - ideal time:", stats_of(lateness(bench, 3)));
    print_stats("the same, first send of each division:", stats_of(lateness(bench, 3, true)));
    print_stats("idle screen again, for comparison:", stats_of(lateness(bench, 2)));
    std::printf("  process CPU while playing: %.2f %% of one core\n", 100.0 * cpu / seconds);
    ctx.settings.current_page = 0;
}

int run(const fs::path& dir, int seconds) {
    if (!write_monitor_driver(dir / "kadenzo.sed")) {
        std::fprintf(stderr, "can't write the driver file into %s\n", dir.c_str());
        return 1;
    }
    Bench bench;
    bench.sends.reserve(std::size_t(seconds) * 3 * 2600 + 100'000);
    auto ctx = std::make_unique<Context>();
    set_up_document(*ctx);
    PlaybackOptions options;
    options.manager.directory = dir;
    options.manager.factory = [&bench](std::string_view name, const drivers::BackendOptions& o) {
        return std::make_unique<TimedBackend>(drivers::builtin_backends().make(name, o), bench);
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
    Screen screen;
    std::printf("20 lines x 64 divisions, a note on every one, 480 PPQN at 240 (%d counts a second), %d s a phase\n",
                kRate, seconds);
    busy_phase(bench, *pb, screen, seconds);
    idle_phase(bench, *pb, screen, seconds);
    score_phase(bench, *pb, screen, seconds);
    for (int phase : {1, 2}) {
        const GridCheck g = check_grid(bench, phase);
        std::printf("  %s screen: %zu divisions, %zu ideal times not exactly a count's time, %zu divisions moved "
                    "by a stall longer than a division\n",
                    phase == 1 ? "busy" : "idle", g.divisions, g.inexact, g.moved);
    }
    release_interface(*ctx, pb->manager);  // closes the log
    compare_log(bench, dir / "kadenzo-midi.log");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: %s [seconds]  (per phase, a whole number, at least 1)\n", argv[0]);
        return 2;
    }
    std::string name = (fs::temp_directory_path() / "kadenzo-bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
        std::fprintf(stderr, "can't make a temporary directory\n");
        return 1;
    }
    const int result = run(name, seconds);
    std::error_code ec;
    fs::remove_all(name, ec);
    return result;
}
