// A small JACK client standing for the programs around Kadenzo: it records
// what reaches its inputs with the frame and JACK time of each message, plays
// messages from its outputs at chosen offsets, and counts xruns. Shared by
// the JACK tests and the jitter benchmark.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "drivers/core/driver_backend.h"
#include "drivers/core/mpsc_queue.h"

namespace kadenzo::drivers {

struct ProbeEvent {
    int port = 0;           // the probe's port, from 0
    uint32_t frame = 0;     // JACK frame time
    uint32_t offset = 0;    // within its cycle
    int64_t time_ns = 0;    // JACK time of that frame (microsecond steps)
    uint8_t length = 0;
    std::array<uint8_t, 64> bytes{};

    std::vector<uint8_t> data() const { return {bytes.begin(), bytes.begin() + length}; }
};

class JackProbe {
public:
    // Input ports "in_1".., output ports "out_1"..; the client is active at once.
    JackProbe(const std::string& name, int inputs, int outputs) {
        jack_status_t status{};
        client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (!client_) return;
        for (int i = 0; i < inputs; ++i) {
            ins_.push_back(jack_port_register(client_, ("in_" + std::to_string(i + 1)).c_str(),
                                              JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
        }
        for (int i = 0; i < outputs; ++i) {
            outs_.push_back(jack_port_register(client_, ("out_" + std::to_string(i + 1)).c_str(),
                                               JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
        }
        jack_set_process_callback(client_, process_entry, this);
        jack_set_xrun_callback(client_, xrun_entry, this);
        if (jack_activate(client_) != 0) close();
    }
    ~JackProbe() { close(); }
    JackProbe(const JackProbe&) = delete;
    JackProbe& operator=(const JackProbe&) = delete;

    bool ok() const { return client_ != nullptr; }
    std::string port(const std::string& short_name) const {
        return std::string(jack_get_client_name(client_)) + ":" + short_name;
    }
    bool connect(const std::string& from, const std::string& to) {
        int rc = jack_connect(client_, from.c_str(), to.c_str());
        return rc == 0 || rc == EEXIST;
    }
    uint32_t period_frames() const { return jack_get_buffer_size(client_); }
    uint32_t sample_rate() const { return jack_get_sample_rate(client_); }
    int xruns() const { return xruns_; }
    // Xruns, and cycles whose frame clock does not carry on from the cycle
    // before (the server reset it): across either, frame times prove nothing.
    int disturbances() const { return xruns_ + clock_jumps_; }

    // Plays `bytes` from output `port` at `offset` of a coming cycle.
    bool play(int port, const std::vector<uint8_t>& bytes, uint32_t offset = 0) {
        ProbeEvent e;
        e.port = port;
        e.offset = offset;
        e.length = static_cast<uint8_t>(std::min(bytes.size(), e.bytes.size()));
        std::copy_n(bytes.begin(), e.length, e.bytes.begin());
        return to_play_.push(e);
    }

    // Everything received (played) so far, in order.
    const std::vector<ProbeEvent>& received() {
        ProbeEvent e;
        while (received_queue_.pop(e)) received_.push_back(e);
        return received_;
    }
    const std::vector<ProbeEvent>& played() {
        ProbeEvent e;
        while (played_queue_.pop(e)) played_.push_back(e);
        return played_;
    }
    void forget() {
        received();
        played();
        received_.clear();
        played_.clear();
    }
    bool wait_received(std::size_t count, std::chrono::milliseconds limit) {
        auto give_up = std::chrono::steady_clock::now() + limit;
        while (received().size() < count) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A steady-clock time on the JACK clock: both clocks read side by side,
    // the closest of a few readings counting (a preempted reading is skewed).
    int64_t jack_time_ns(int64_t steady_ns) const {
        int64_t best_window = INT64_MAX;
        int64_t difference = 0;
        for (int i = 0; i < 8; ++i) {
            int64_t before = steady_now_ns();
            auto jack_us = static_cast<int64_t>(jack_get_time());
            int64_t after = steady_now_ns();
            if (after - before < best_window) {
                best_window = after - before;
                difference = (jack_us * 1000 + 500) - (before + (after - before) / 2);
            }
        }
        return steady_ns + difference;
    }

    void close() {
        if (client_) jack_client_close(client_);
        client_ = nullptr;
    }

private:
    static int process_entry(jack_nframes_t frames, void* self) {
        return static_cast<JackProbe*>(self)->process(frames);
    }
    static int xrun_entry(void* self) {
        ++static_cast<JackProbe*>(self)->xruns_;
        return 0;
    }

    int process(jack_nframes_t frames) {
        jack_nframes_t first = jack_last_frame_time(client_);
        check_clock(frames);
        for (std::size_t p = 0; p < ins_.size(); ++p) {
            void* buffer = jack_port_get_buffer(ins_[p], frames);
            uint32_t n = jack_midi_get_event_count(buffer);
            for (uint32_t i = 0; i < n; ++i) {
                jack_midi_event_t in;
                if (jack_midi_event_get(&in, buffer, i) != 0) continue;
                ProbeEvent e;
                e.port = static_cast<int>(p);
                e.offset = in.time;
                e.frame = first + in.time;
                e.time_ns = static_cast<int64_t>(jack_frames_to_time(client_, e.frame)) * 1000;
                e.length = static_cast<uint8_t>(std::min(in.size, e.bytes.size()));
                std::copy_n(in.buffer, e.length, e.bytes.begin());
                received_queue_.push(e);
            }
        }
        play_cycle(first, frames);
        return 0;
    }

    void check_clock(jack_nframes_t frames) {
        jack_nframes_t first = 0;
        jack_time_t start_us = 0, next_us = 0;
        float period_us = 0;
        if (jack_get_cycle_times(client_, &first, &start_us, &next_us, &period_us) != 0) return;
        if (have_last_ && (first != last_first_ + last_frames_ || start_us != last_next_us_)) ++clock_jumps_;
        have_last_ = true;
        last_first_ = first;
        last_frames_ = frames;
        last_next_us_ = next_us;
    }

    void play_cycle(jack_nframes_t first, jack_nframes_t frames) {
        // Nothing here allocates or waits: it runs on the server's thread.
        std::array<void*, 16> buffers{};
        for (std::size_t p = 0; p < outs_.size() && p < buffers.size(); ++p) {
            buffers[p] = jack_port_get_buffer(outs_[p], frames);
            jack_midi_clear_buffer(buffers[p]);
        }
        std::size_t n = 0;
        while (n < batch_.size() && to_play_.pop(batch_[n])) ++n;
        // Insertion sort by offset keeps the order of equal offsets.
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = i; j > 0 && batch_[j - 1].offset > batch_[j].offset; --j) {
                std::swap(batch_[j - 1], batch_[j]);
            }
        }
        auto& batch = batch_;
        for (std::size_t i = 0; i < n; ++i) {
            ProbeEvent& e = batch[i];
            e.offset = std::min<uint32_t>(e.offset, frames - 1);
            e.frame = first + e.offset;
            auto port = static_cast<std::size_t>(e.port);
            if (port < outs_.size() && port < buffers.size() &&
                jack_midi_event_write(buffers[port], e.offset, e.bytes.data(), e.length) == 0) {
                played_queue_.push(e);
            }
        }
    }

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> ins_;
    std::vector<jack_port_t*> outs_;
    std::array<ProbeEvent, 256> batch_{};
    MpscQueue<ProbeEvent, 4096> to_play_;
    MpscQueue<ProbeEvent, 4096> received_queue_;
    MpscQueue<ProbeEvent, 4096> played_queue_;
    std::vector<ProbeEvent> received_;
    std::vector<ProbeEvent> played_;
    std::atomic<int> xruns_{0};
    std::atomic<int> clock_jumps_{0};
    bool have_last_ = false;  // the process thread's own
    jack_nframes_t last_first_ = 0;
    jack_nframes_t last_frames_ = 0;
    jack_time_t last_next_us_ = 0;
};

}  // namespace kadenzo::drivers
