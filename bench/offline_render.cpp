// Offline render speed: the score of defaults.kdz rendered through the
// synthesizer into a WAV file, as `kadenzo --render-wav` does, in a scratch
// copy of the run directory. Prints the audio length, the wall time, the
// real-time factor (audio seconds per wall second) and the peak memory.
// Usage: bench_offline_render [RUNS]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/offline_render.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path run_dir = KADENZO_RUN_DIR;
    const fs::path scratch = fs::temp_directory_path() / ("kadenzo-render-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    for (const char* name : {"synth.drv", "kadenzo.ibk", "defaults.kdz"})
        fs::copy_file(run_dir / name, scratch / (std::string(name) == "synth.drv" ? "kadenzo.sed" : name));
    fs::current_path(scratch);

    kadenzo::RenderPlan plan;
    plan.document = "defaults.kdz";
    plan.wav_file = "defaults.wav";
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const kadenzo::RenderResult r = kadenzo::render_to_wav(plan, {scratch, "", ""});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            return 1;
        }
        const double audio = double(r.total_frames) / 48000.0;
        const double factor = audio / wall;
        best = std::max(best, factor);
        std::printf("run %d: %d measures, %.2f s of audio (%.2f s song) in %.3f s wall: %.1f x real time\n",
                    i + 1, r.measures, audio, double(r.song_frames) / 48000.0, wall, factor);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("best: %.1f x real time; peak memory %.1f MB\n", best, double(usage.ru_maxrss) / 1024.0);
    fs::current_path(run_dir);
    fs::remove_all(scratch);
    return 0;
}
