// Import of a large format-1 MIDI file: about 1 MB in 32 tracks of drum and
// other notes in running status, with tempo changes, written to disk and then
// read and imported (all channels, all tracks). Prints the median time of the
// read and of the import over several runs, the memory the read records take
// and the process's peak memory. Target: read and import under 100 ms.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../tests/files/smf_builder.h"
#include "model/context.h"
#include "formats/smf_import.h"
#include "formats/smf_reader.h"

namespace {

using namespace kadenzo;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 9;
constexpr int kTracks = 32;
constexpr int kBeats = 2400;  // 600 measures of 4/4, far past the 50 patterns

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double median_ms(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<uint8_t> large_file() {
    test::SmfBytes song(1, 480);
    test::SmfTrackBytes& conductor = song.track();
    conductor.time_signature(0, 4, 2, 24).tempo(0, 500000);
    for (int m = 1; m < kBeats / 4; m += 8) conductor.tempo(m * 1920, 400000 + 1000 * (m % 50));
    for (int t = 1; t < kTracks; ++t) {
        test::SmfTrackBytes& track = song.track().name("Track " + std::to_string(t));
        const int channel = t % 16;
        for (int beat = 0; beat < kBeats; ++beat) {
            track.note(beat * 480, channel, 35 + (beat + t) % 40, 40 + beat % 80, 120);
            track.note(beat * 480 + 240, channel, 42 + t % 5, 90, 60);
        }
    }
    return song.bytes(true);
}

}  // namespace

int main() {
    const std::vector<uint8_t> bytes = large_file();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kadenzo-bench-import.mid";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const long before_kb = peak_kb();

    Context ctx;
    ctx.import.channel_filter.fill(1);
    SmfFile file;
    const double read_ms = median_ms([&] {
        if (!read_smf_file(path.string(), file).ok) std::fprintf(stderr, "the file was refused\n");
    });
    size_t notes = 0, held = 0;
    for (const SmfTrack& t : file.tracks) {
        notes += t.notes.size();
        held += sizeof t + t.notes.capacity() * sizeof(SmfNote) + t.tempos.capacity() * sizeof(SmfTempo) +
                t.time_signatures.capacity() * sizeof(SmfTimeSignature);
    }
    const std::vector<int16_t> all(file.tracks.size(), 1);
    ImportOutcome outcome = ImportOutcome::imported;
    const double import_ms = median_ms([&] { outcome = import_smf(ctx, file, all); });
    int imported = 0;
    for (const Pattern& p : ctx.patterns) imported += p.note_count;
    std::filesystem::remove(path);

    std::printf("file: %zu bytes, %d tracks, %zu notes\n", bytes.size(), kTracks, notes);
    std::printf("read (median of %d): %.2f ms\n", kRuns, read_ms);
    std::printf("import (median of %d): %.2f ms, %d notes in the patterns%s\n", kRuns, import_ms, imported,
                outcome == ImportOutcome::store_full ? " (note store full)" : "");
    std::printf("read + import: %.2f ms (target under 100 ms)\n", read_ms + import_ms);
    std::printf("records held after reading: %zu kB\n", held / 1024);
    std::printf("peak memory of the process: %ld kB before reading (the file built), %ld kB after\n", before_kb,
                peak_kb());
    return 0;
}
