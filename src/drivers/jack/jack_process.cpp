// The JACK back end's process callback. It runs on the server's real-time
// thread, so it takes no lock, allocates nothing and never waits: sends come
// through a lock-free queue, input leaves through another and a semaphore.
#include <jack/midiport.h>

#include <algorithm>

#include "drivers/jack/jack_backend.h"

namespace kadenzo::drivers {

namespace {

CycleTimes current_cycle(jack_client_t* client, jack_nframes_t frames) {
    jack_nframes_t first_frame = 0;
    jack_time_t start_us = 0, next_us = 0;
    float period_us = 0;
    if (jack_get_cycle_times(client, &first_frame, &start_us, &next_us, &period_us) != 0) {
        first_frame = jack_last_frame_time(client);
        start_us = jack_frames_to_time(client, first_frame);
        next_us = jack_frames_to_time(client, first_frame + frames);
    }
    return {first_frame, frames, static_cast<int64_t>(start_us) * 1000,
            static_cast<int64_t>(next_us) * 1000};
}

}  // namespace

int JackBackend::process_entry(jack_nframes_t frames, void* self) {
    return static_cast<JackBackend*>(self)->process(frames);
}

int JackBackend::process(jack_nframes_t frames) {
    for (int p = 0; p < PORTS; ++p) {
        out_buffers_[p] = jack_port_get_buffer(out_ports_[p], frames);
        jack_midi_clear_buffer(out_buffers_[p]);
    }
    TimedEvent event;
    while (!schedule_.full() && sends_.pop(event)) schedule_.add(event);
    std::span<const CycleWrite> due = schedule_.take_due(current_cycle(client_, frames));
    std::span<const CycleWrite> thru = gather_input(frames);
    // Each port's events must be written in time order: the two lists are merged.
    merge_by_offset(due, thru, [&](const CycleWrite& write) {
        for (int p = 0; p < PORTS; ++p) {
            if (!(write.port_mask & (1u << p))) continue;
            if (jack_midi_event_write(out_buffers_[p], write.offset, write.bytes, write.size) != 0) {
                ++lost_writes_;  // the port's buffer is full for this cycle
            }
        }
    });
    return 0;
}

// Input of the selected ports, merged across ports in time order: passed to
// the program and, with thru on, returned as writes at the same offsets.
std::span<const CycleWrite> JackBackend::gather_input(jack_nframes_t frames) {
    thru_writes_.clear();
    bool listening = listening_;
    uint8_t mask = input_mask_;
    auto thru_ports = static_cast<uint16_t>(thru_on_ ? thru_ports_ & ((1u << PORTS) - 1) : 0);
    if ((!listening && thru_ports == 0) || mask == 0) return {};

    std::array<void*, PORTS> buffers{};
    std::array<uint32_t, PORTS> count{}, next{};
    for (int p = 0; p < PORTS; ++p) {
        if (!(mask & (1u << p))) continue;
        buffers[p] = jack_port_get_buffer(in_ports_[p], frames);
        count[p] = jack_midi_get_event_count(buffers[p]);
    }
    bool passed = false;
    for (;;) {
        int earliest = -1;
        jack_midi_event_t best{};
        for (int p = 0; p < PORTS; ++p) {
            jack_midi_event_t e;
            if (next[p] >= count[p] || jack_midi_event_get(&e, buffers[p], next[p]) != 0) continue;
            if (earliest < 0 || e.time < best.time) {
                earliest = p;
                best = e;
            }
        }
        if (earliest < 0) break;
        ++next[earliest];
        if (best.size == 0) continue;
        if (listening) {
            pass_to_program(best.buffer, best.size);
            passed = true;
        }
        if (thru_ports != 0 && thru_writes_.size() < thru_writes_.capacity()) {
            thru_writes_.push_back({best.time, thru_ports, best.buffer, best.size});
        }
    }
    if (passed) sem_post(&input_ready_);
    return thru_writes_;
}

// A long message (system exclusive) travels in several chunks, in order.
void JackBackend::pass_to_program(const uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        InputChunk chunk;
        chunk.length = static_cast<uint8_t>(std::min(chunk.bytes.size(), size - at));
        std::copy_n(bytes + at, chunk.length, chunk.bytes.begin());
        if (!input_chunks_.push(chunk)) {
            ++lost_input_;  // the input thread is far behind: the rest is lost
            return;
        }
        at += chunk.length;
    }
}

}  // namespace kadenzo::drivers
