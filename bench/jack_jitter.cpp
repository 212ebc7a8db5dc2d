// Timing through JACK: sixteenth notes at 240 BPM from a timer thread into the
// JACK driver, received by a recording client, against the same notes written
// the way most MIDI libraries do it (next cycle, offset 0). Prints, for each,
// the constant latency and p50 / p99 / max of the jitter around it in
// microseconds. Notes near an xrun are left out.
//
// Usage: bench_jack_jitter [SECONDS] [--existing]
//   SECONDS     how long to play (default 60)
//   --existing  use the running JACK server instead of starting a dummy one
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "drivers/core/mpsc_queue.h"
#include "drivers/jack/jack_backend.h"
#include "jack_probe.h"
#include "jack_test_server.h"

using namespace kadenzo::drivers;

namespace {

constexpr int64_t STEP_NS = 62'500'000;  // a sixteenth at 240 BPM

// "Next cycle, offset 0": what a MIDI library without timestamps does.
class NextCycleWriter {
public:
    NextCycleWriter() {
        client_ = jack_client_open("next-cycle", JackNoStartServer, nullptr);
        if (!client_) return;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, process_entry, this);
        jack_activate(client_);
    }
    ~NextCycleWriter() {
        if (client_) jack_client_close(client_);
    }
    bool ok() const { return client_ && port_; }
    std::string port() const { return std::string(jack_get_client_name(client_)) + ":out"; }
    void send(uint8_t status, uint8_t data1, uint8_t data2) { queue_.push({status, data1, data2}); }

private:
    static int process_entry(jack_nframes_t frames, void* self) {
        auto* writer = static_cast<NextCycleWriter*>(self);
        void* buffer = jack_port_get_buffer(writer->port_, frames);
        jack_midi_clear_buffer(buffer);
        std::array<uint8_t, 3> m;
        while (writer->queue_.pop(m)) jack_midi_event_write(buffer, 0, m.data(), 3);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    MpscQueue<std::array<uint8_t, 3>, 1024> queue_;
};

struct Note {
    int64_t due_jack_ns = 0;  // the ideal time on the JACK clock
    int disturbances_before = 0;
};

void sleep_until(int64_t ns) {
    timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// The playback clock: on absolute deadlines, real-time when the system allows.
std::vector<Note> play(JackBackend& driver, NextCycleWriter& reference, JackProbe& recorder,
                       int count) {
    sched_param fifo{};
    fifo.sched_priority = 5;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo);
    std::vector<Note> notes(static_cast<std::size_t>(count));
    int64_t t0 = steady_now_ns() + 100'000'000;
    for (int n = 0; n < count; ++n) {
        int64_t due = t0 + n * STEP_NS;
        sleep_until(due);
        auto key = static_cast<uint8_t>(n % 128);
        auto velocity = static_cast<uint8_t>(1 + (n / 128) % 127);
        notes[n] = {recorder.jack_time_ns(due), recorder.disturbances()};
        while (driver.send_3(0x99, key, velocity, 0x01, due) != 1) {
        }
        reference.send(0x99, key, velocity);
    }
    return notes;
}

struct Figures {
    double latency_us = 0, p50 = 0, p99 = 0, max = 0;
    std::size_t count = 0;
    std::size_t beyond_frame = 0;  // notes more than one frame off
};

// Jitter around `latency_ns`, or around the median delay when none is given.
Figures figures(std::vector<int64_t> delays_ns, std::optional<int64_t> latency_ns,
                uint32_t sample_rate) {
    Figures f;
    f.count = delays_ns.size();
    if (delays_ns.empty()) return f;
    std::sort(delays_ns.begin(), delays_ns.end());
    int64_t latency = latency_ns ? *latency_ns : delays_ns[delays_ns.size() / 2];
    std::vector<double> jitter;
    for (int64_t d : delays_ns) jitter.push_back(std::abs(static_cast<double>(d - latency)) / 1000.0);
    std::sort(jitter.begin(), jitter.end());
    auto at = [&](double q) {
        auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(jitter.size()))) - 1;
        return jitter[std::min(i, jitter.size() - 1)];
    };
    double frame_us = 1e6 / sample_rate;
    f.beyond_frame = static_cast<std::size_t>(
        jitter.end() - std::upper_bound(jitter.begin(), jitter.end(), frame_us));
    f.latency_us = static_cast<double>(latency) / 1000.0;
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.max = jitter.back();
    return f;
}

// Delay of each received note-on after its ideal time, per recorder port;
// notes within a step of a disturbance (xrun, clock reset) are left out.
std::vector<int64_t> delays(const std::vector<ProbeEvent>& received, int port,
                            const std::vector<Note>& notes, int final_disturbances) {
    std::vector<int64_t> out;
    for (const ProbeEvent& e : received) {
        if (e.port != port || e.length != 3) continue;
        int n = e.bytes[1] + 128 * (e.bytes[2] - 1);
        if (n < 0 || n >= static_cast<int>(notes.size())) continue;
        int before = notes[std::max(0, n - 1)].disturbances_before;
        int after = n + 3 < static_cast<int>(notes.size()) ? notes[n + 3].disturbances_before
                                                           : final_disturbances;
        if (after != before) continue;
        out.push_back(e.time_ns - notes[n].due_jack_ns);
    }
    return out;
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s %6zu %10.1f %8.1f %8.1f %8.1f %8zu\n", what, f.count, f.latency_us, f.p50,
                f.p99, f.max, f.beyond_frame);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    bool existing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--existing") == 0) existing = true;
        else seconds = std::atof(argv[i]);
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_jack_jitter [SECONDS] [--existing]\n");
        return 2;
    }
    std::unique_ptr<JackTestServer> server;
    if (!existing) {
        server = std::make_unique<JackTestServer>(48000, 256);
        if (!server->ready()) {
            std::fprintf(stderr, "no JACK server: %s\n", server->why().c_str());
            return 1;
        }
        setenv("JACK_DEFAULT_SERVER", server->name().c_str(), 1);
    }
    JackBackend driver(BackendOptions{});
    if (driver.open(nullptr) != 1) {
        std::fprintf(stderr, "the JACK driver did not open: %s\n", driver.last_error().c_str());
        return 1;
    }
    NextCycleWriter reference;
    JackProbe recorder("recorder", 2, 0);
    if (!reference.ok() || !recorder.ok() ||
        !recorder.connect(driver.client_name() + ":out_1", recorder.port("in_1")) ||
        !recorder.connect(reference.port(), recorder.port("in_2"))) {
        std::fprintf(stderr, "can't set up the recording client\n");
        return 1;
    }
    int count = static_cast<int>(seconds * 1e9 / STEP_NS);
    std::vector<Note> notes;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        notes = play(driver, reference, recorder, count);
        done = true;
    });
    while (!done) {  // the recorder's queue is emptied as the notes come in
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recorder.received();
    }
    timer.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto& received = recorder.received();
    int disturbances = recorder.disturbances();

    std::printf("JACK jitter: %d sixteenths at 240 BPM (%.0f s), %u Hz, %u-frame periods, "
                "%d xruns, %d disturbances\n",
                count, seconds, recorder.sample_rate(), recorder.period_frames(), recorder.xruns(),
                disturbances);
    std::printf("jitter = |received - (due + latency)|, in microseconds; one frame = %.1f us\n",
                1e6 / recorder.sample_rate());
    std::printf("%-34s %6s %10s %8s %8s %8s %8s\n", "", "notes", "latency", "p50", "p99", "max",
                ">1 frame");
    uint32_t rate = recorder.sample_rate();
    print("driver (frame offset)",
          figures(delays(received, 0, notes, disturbances), driver.latency_ns(), rate));
    print("reference (next cycle, offset 0)",
          figures(delays(received, 1, notes, disturbances), std::nullopt, rate));
    std::printf("(the driver's latency is its own one period; the reference's is its median "
                "delay; the driver lost %llu messages)\n",
                static_cast<unsigned long long>(driver.lost_messages()));
    driver.close();
    return 0;
}
