// The offline render. The playback is the pages' own: transport starts the
// score page's playback counted by hand, and the render counts the clock
// from one division to the next on a virtual clock, so every send carries the
// ideal time of its division and lands on that sample; the audio is rendered
// up to each division before the division is played.
#include "app/offline_render.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/signal_watcher.h"
#include "model/context.h"
#include "model/division_ticks.h"
#include "model/file_search.h"
#include "base/outside_text.h"
#include "model/settings_folder.h"
#include "drivers/builtin/builtin_backends.h"
#if KADENZO_WITH_FLUIDSYNTH
#include "drivers/wavfile/render_backend.h"
#include "drivers/wavfile/wav_writer.h"
#endif
#include "formats/document_file.h"
#include "engine/interface_setup.h"
#include "engine/play_control.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace kadenzo {

namespace {

constexpr int kChannels = 2;
constexpr int kChunkFrames = 4096;
constexpr int kTailBlockFrames = 1024;
constexpr int kTailSeconds = 5;
// -90 dBFS: below it the tail counts as decayed.
const float kTailFloor = static_cast<float>(std::pow(10.0, -90.0 / 20.0));
constexpr uint32_t kDefaultSeed = 1;

bool parse_number(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < low || v > high) return false;
    out = v;
    return true;
}

// --layout, --pattern and --bars into the plan; the message when they clash.
std::string take_layout(const platform::PlatformOptions& o, RenderPlan& plan) {
    const bool score = o.layout == "score";
    const bool patterns = o.layout == "patterns";
    if (!o.layout.empty() && !score && !patterns)
        return "kadenzo: unknown layout \"" + o.layout + "\" (score or patterns, or --pattern N)";
    if (patterns) plan.layout = RenderLayout::patterns;
    if (o.pattern.empty()) {
        if (!o.bars.empty()) return "kadenzo: --bars goes with --pattern N";
        return {};
    }
    if (!o.layout.empty()) return "kadenzo: --pattern N renders one pattern; leave out --layout";
    int64_t n = 0, bars = 1;
    if (!parse_number(o.pattern, 1, kPatternCount, n))
        return "kadenzo: --pattern needs a pattern number 1.." + std::to_string(kPatternCount);
    if (!o.bars.empty() && !parse_number(o.bars, 1, kMeasureSlots, bars))
        return "kadenzo: --bars needs a number 1.." + std::to_string(kMeasureSlots);
    plan.layout = RenderLayout::pattern;
    plan.pattern = static_cast<int>(n - 1);
    plan.bars = static_cast<int>(bars);
    return {};
}

#if KADENZO_WITH_FLUIDSYNTH
// The score the plan plays: the document's own, every pattern once, or one
// pattern for its bars; then the number of measures up to the first empty one.
int arrange_score(Context& ctx, const RenderPlan& plan) {
    std::vector<int16_t>& pat = ctx.score.pat;
    if (plan.layout == RenderLayout::patterns) {
        for (int p = 0; p < kPatternCount; ++p) pat[p] = static_cast<int16_t>(p);
        pat[kPatternCount] = -1;
    } else if (plan.layout == RenderLayout::pattern) {
        std::fill_n(pat.begin(), plan.bars, static_cast<int16_t>(plan.pattern));
        if (plan.bars < static_cast<int>(pat.size())) pat[plan.bars] = -1;
    }
    const auto first_empty = std::find(pat.begin(), pat.end(), int16_t{-1});
    return static_cast<int>(first_empty - pat.begin());
}

// The score page's playback from measure 0, once, on the internal clock,
// with no clock bytes; the metronome only when asked.
void set_up_playback(Context& ctx, const RenderPlan& plan) {
    ctx.settings.current_page = page_value(PageId::score);
    ctx.settings.set_clock(ClockSource::internal);
    ctx.play_settings.set_range(PlayRange::all);
    ctx.play_settings.loop_play = 0;
    ctx.mctrl.send_start_stop = 0;
    ctx.mctrl.thru_enabled = 0;
    ctx.metronome.metronome_on = plan.metronome ? 1 : 0;
    ctx.lcg.seed(plan.seed);
}

// "bars 12/20  60%  0.4 s", rewritten in place on a terminal.
void show_progress(int done, int total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int percent = total > 0 ? done * 100 / total : 100;
    std::fprintf(stderr, "\rbars %d/%d  %3d%%  %.1f s", done, total, percent, seconds);
    std::fflush(stderr);
}

// The document file named `document` into ctx: "" when loaded, else why not.
std::string load_named_document(Context& ctx, const std::string& document) {
    FileName& name = ctx.settings.file_name;
    name.fill('\0');
    if (document.size() >= name.size()) return "kadenzo: the document name is too long: " + document;
    std::copy(document.begin(), document.end(), name.begin());
    if (k_load_file(ctx) != 0) return "kadenzo: can't read the document " + document;
    return "";
}

// One render: the playback, the synthesizer and the file.
class Render {
public:
    Render(const RenderPlan& plan, const RenderPlaces& places) : plan_(plan) {
        ctx_ = std::make_unique<Context>();
        PlaybackOptions options;
        options.hand_clock = true;
        options.manager.directory = places.settings_dir;
        options.manager.data_directory = places.data_dir;
        options.manager.clock = [this] { return now_ns_; };
        // Whatever driver is installed, its settings are played by the synthesizer.
        options.manager.factory = [](std::string_view, const drivers::BackendOptions& o) {
            return std::make_unique<drivers::RenderBackend>(o);
        };
        options.manager.send_attempts = 1;
        pb_ = std::make_unique<Playback>(*ctx_, std::move(options));
    }
    ~Render() { pb_.reset(); }

    Context& ctx() { return *ctx_; }
    RenderResult run(int measures);

private:
    bool open_synth(std::string& error);
    bool play(RenderResult& result);
    bool render_until(int64_t frame);
    bool render_tail(RenderResult& result);
    // Asks the plan once per block until it says stop; then stays stopped.
    bool stopped() {
        if (stopped_by_ == 0 && plan_.stop_asked) stopped_by_ = plan_.stop_asked();
        return stopped_by_ != 0;
    }
    std::string stopped_line() const;

    const RenderPlan& plan_;
    int stopped_by_ = 0;
    int64_t now_ns_ = 0;  // the virtual clock: the time of the division being played
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Playback> pb_;
    drivers::RenderBackend* synth_ = nullptr;
    drivers::WavWriter wav_;
    std::vector<float> scratch_ = std::vector<float>(kChannels * kChunkFrames);
    int measures_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The installed driver as the window would open it; its failure (the bank,
// the SoundFont, a damaged kadenzo.sed) is the render's message.
bool Render::open_synth(std::string& error) {
    load_interface(*ctx_, pb_->manager);
    const uint16_t id = active_driver_id(*ctx_);
    synth_ = id ? dynamic_cast<drivers::RenderBackend*>(pb_->manager.backend(id)) : nullptr;
    if (synth_) return true;
    std::string why = pb_->manager.open_failure;
    if (why.empty()) why = "no interface driver (kadenzo.sed) to take the synthesizer's settings from";
    for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
    error = "kadenzo: " + why;
    return false;
}

bool Render::render_until(int64_t frame) {
    while (synth_->position() < frame) {
        if (stopped()) return false;
        const int n = static_cast<int>(std::min<int64_t>(kChunkFrames, frame - synth_->position()));
        synth_->render(scratch_.data(), n);
        if (!wav_.write(scratch_.data(), static_cast<std::size_t>(n))) return false;
    }
    return true;
}

// Counts from division to division; before each, the audio up to its time.
bool Render::play(RenderResult& result) {
    Context& ctx = *ctx_;
    ClockEngine& engine = pb_->engine;
    transport(*pb_, TransportCommand::play_stop);
    if (ctx.rt.playing == 0) {
        result.error = "kadenzo: the clock can't run at tempo " + std::to_string(ctx.settings.tempo);
        return false;
    }
    int shown_measure = -1;
    while (ctx.rt.playing != 0 && ctx.play.stop_request == 0) {
        const uint64_t ahead = clock_counts_to_work(engine);
        if (ahead == 0) break;
        const auto target = static_cast<uint32_t>(engine.counters.clock_count + ahead);
        clock_pass(engine, target - 1);
        const int64_t due = clock_count_time_ns(engine, target);
        if (!clock_interrupt(engine, due)) continue;
        now_ns_ = due;
        // Paused on the block where this division's messages apply, so the
        // synthesizer's blocks stay aligned with the frames counted here.
        if (!render_until(drivers::RenderBackend::block_start(synth_->frame_at(due)))) return false;
        poll_playback(*pb_);
        if (ctx.play.current_measure != shown_measure) {
            shown_measure = ctx.play.current_measure;
            const int done = std::min<int>(shown_measure, measures_);
            if (plan_.progress) show_progress(done, measures_, start_);
            if (plan_.on_progress) plan_.on_progress(done, measures_);
        }
    }
    end_playback(*pb_);  // the note offs of the last measure, at its end
    result.song_frames = synth_->frame_at(now_ns_);
    return render_until(result.song_frames);
}

// Until a block is below -90 dBFS throughout, at most five seconds.
bool Render::render_tail(RenderResult& result) {
    const int64_t last = result.song_frames + int64_t{kTailSeconds} * drivers::RenderBackend::SAMPLE_RATE;
    while (synth_->position() < last) {
        if (stopped()) return false;
        const int n = static_cast<int>(std::min<int64_t>(kTailBlockFrames, last - synth_->position()));
        synth_->render(scratch_.data(), n);
        const auto end = scratch_.begin() + kChannels * n;
        const bool sounding = std::any_of(scratch_.begin(), end, [](float x) { return std::fabs(x) >= kTailFloor; });
        if (!sounding) break;
        if (!wav_.write(scratch_.data(), static_cast<std::size_t>(n))) return false;
    }
    return true;
}

std::string Render::stopped_line() const {
    const std::string why = stopped_by_ == kRenderCancelled
                                ? "the render was cancelled"
                                : "the render was stopped by signal " + std::to_string(stopped_by_) + " (" +
                                      strsignal(stopped_by_) + ")";
    return "kadenzo: " + why + "; " + plan_.wav_file + " was not written";
}

RenderResult Render::run(int measures) {
    RenderResult result;
    measures_ = measures;
    result.measures = measures;
    if (!open_synth(result.error)) return result;
    std::string error;
    if (!wav_.open(plan_.wav_file, drivers::RenderBackend::SAMPLE_RATE, kChannels, error)) {
        result.error = "kadenzo: " + error;
        return result;
    }
    const bool written = play(result) && render_tail(result);
    result.total_frames = wav_.frames_written();
    if (plan_.progress) std::fputc('\n', stderr);
    if (stopped_by_ != 0) {  // what stopped the loops above
        wav_.discard();
        result.stopped_by = stopped_by_;
        result.error = stopped_line();
        return result;
    }
    if (!written || !wav_.close()) {
        wav_.discard();
        if (result.error.empty()) result.error = "kadenzo: can't write to file " + plan_.wav_file + ": " + wav_.error();
        return result;
    }
    result.ok = true;
    return result;
}
#endif  // KADENZO_WITH_FLUIDSYNTH

}  // namespace

RenderPlanResult make_render_plan(const platform::PlatformOptions& options) {
    RenderPlanResult out;
    if (!options.error.empty()) {
        out.error = options.error;
        return out;
    }
    RenderPlan plan;
    plan.wav_file = options.render_wav;
    plan.metronome = options.metronome;
    plan.progress = ::isatty(STDERR_FILENO) == 1;
    plan.seed = kDefaultSeed;
    if (!options.seed.empty()) {
        int64_t seed = 0;
        if (!parse_number(options.seed, 0, 0xFFFFFFFF, seed)) {
            out.error = "kadenzo: --seed needs a number 0..4294967295";
            return out;
        }
        plan.seed = static_cast<uint32_t>(seed);
    }
    if (out.error = take_layout(options, plan); !out.error.empty()) return out;
    if (options.arguments.size() < 2) {
        out.error = "kadenzo: --render-wav needs a document to render";
        return out;
    }
    plan.document = options.arguments.back();
    out.plan = plan;
    return out;
}

RenderResult render_to_wav(const RenderPlan& plan, const RenderPlaces& places) {
#if !KADENZO_WITH_FLUIDSYNTH
    (void)plan;
    (void)places;
    RenderResult failed;
    failed.error = std::string("kadenzo: ") + drivers::kNoSynthesizerBackEnd;
    return failed;
#else
    Render render(plan, places);
    Context& ctx = render.ctx();
    set_search_path(ctx.search_path, places.path_variable);
    RenderResult failed;
    if (!plan.document_bytes.empty()) {
        if (!load_document_bytes(ctx, plan.document_bytes).ok) {
            failed.error = "kadenzo: the document can't be rendered";
            return failed;
        }
    } else if (std::string error = load_named_document(ctx, plan.document); !error.empty()) {
        failed.error = error;
        return failed;
    }
    recompute_all_division_ticks(ctx);
    const int measures = arrange_score(ctx, plan);
    if (measures == 0) {
        failed.error = "kadenzo: the score doesn't have any patterns in it...there's nothing to render";
        return failed;
    }
    set_up_playback(ctx, plan);
    return render.run(measures);
#endif
}

std::optional<int> render_from_command_line(const ProgramEnvironment& env) {
    std::vector<const char*> argv;
    for (const std::string& a : env.argv) argv.push_back(a.c_str());
    const platform::PlatformOptions options =
        platform::take_platform_options(static_cast<int>(argv.size()), argv.data());
    if (options.render_wav.empty()) return std::nullopt;
    RenderPlanResult plan = make_render_plan(options);
    if (!plan.plan) {
        std::fprintf(stderr, "%s\n", printable(plan.error).c_str());
        return 2;
    }
    // A full disk or a file-size limit fails a write; a signal stops the
    // render between two blocks: either way the temporary file goes.
    ignore_write_signals();
    std::atomic<int> stop{0};
    const SignalWatcher signals([&stop](int signal_number) { stop.store(signal_number); });
    std::error_code ec;
    const SettingsFolder folder = choose_settings_folder(std::filesystem::current_path(ec), env.config_home, env.data_dir);
    if (!folder.message.empty()) std::fprintf(stderr, "%s\n", folder.message.c_str());
    plan.plan->stop_asked = [&stop] { return stop.load(std::memory_order_relaxed); };
    const RenderResult result = render_to_wav(*plan.plan, {folder.dir, env.data_dir, env.path_variable});
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", printable(result.error).c_str());
        return result.stopped_by ? 128 + result.stopped_by : 1;
    }
    return 0;
}

}  // namespace kadenzo
