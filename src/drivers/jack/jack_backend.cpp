// The JACK client's life (open, close, the server going away) and the calls
// of the protocol. Sends only stamp the message with its JACK time and queue
// it; the process callback (jack_process.cpp) does the rest.
#include "drivers/jack/jack_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include "drivers/core/driver_thread.h"
#include "drivers/jack/jack_client.h"

namespace kadenzo::drivers {

JackBackend::JackBackend(BackendOptions options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = steady_now_ns;
    thru_writes_.reserve(1024);
    sem_init(&input_ready_, 0, 0);
}

JackBackend::~JackBackend() {
    close();
    sem_destroy(&input_ready_);
}

int JackBackend::fail(std::string message) {
    error_ = std::move(message);
    return 0;
}

int JackBackend::open(const void*) {
    std::unique_lock life(life_mutex_);
    if (open_) return 1;
    error_.clear();
    server_gone_ = false;
    // Never start a server: without one running, the open fails at once.
    jack_status_t status{};
    client_ = open_quiet_jack_client(CLIENT_NAME, status);
    if (!client_) {
        if (status & JackServerFailed) return fail("no JACK server is running");
        char text[80];
        std::snprintf(text, sizeof text, "the JACK server refused the client (status 0x%x)",
                      static_cast<unsigned>(status));
        return fail(text);
    }
    if (!register_ports()) {
        release_client();
        return fail("can't create the JACK MIDI ports");
    }
    set_period(jack_get_buffer_size(client_), jack_get_sample_rate(client_));
    // Nothing runs on the other side yet: leftovers of the last session go.
    schedule_.clear();
    TimedEvent stale_send;
    while (sends_.pop(stale_send)) {
    }
    InputChunk stale_input;
    while (input_chunks_.pop(stale_input)) {
    }
    jack_set_process_callback(client_, process_entry, this);
    jack_set_buffer_size_callback(client_, buffer_size_entry, this);
    jack_on_shutdown(client_, shutdown_entry, this);
    std::string reason;
    if (!start_input_thread(reason)) {
        release_client();
        return fail(reason);
    }
    if (jack_activate(client_) != 0) {
        release_client();
        stop_input_thread();
        return fail("the JACK server did not start the client");
    }
    open_ = true;
    return 1;
}

bool JackBackend::register_ports() {
    for (int i = 0; i < PORTS; ++i) {
        std::string out = "out_" + std::to_string(i + 1);
        std::string in = "in_" + std::to_string(i + 1);
        out_ports_[i] = jack_port_register(client_, out.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           JackPortIsOutput, 0);
        in_ports_[i] = jack_port_register(client_, in.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                          JackPortIsInput, 0);
        if (!out_ports_[i] || !in_ports_[i]) return false;
    }
    return true;
}

// Closing the client also deactivates it and removes its ports; it is
// needed even after the server has gone.
void JackBackend::release_client() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
    out_ports_.fill(nullptr);
    in_ports_.fill(nullptr);
}

int JackBackend::close() {
    std::unique_lock life(life_mutex_);
    if (!open_) return 1;
    open_ = false;
    release_client();  // returns once the process callback has finished
    stop_input_thread();
    input_.clear_callback();
    listening_ = false;
    return 1;
}

void JackBackend::set_period(jack_nframes_t frames, jack_nframes_t rate) {
    sample_rate_ = rate;
    if (rate > 0) latency_ns_ = int64_t{frames} * 1'000'000'000 / rate;
}

int JackBackend::buffer_size_entry(jack_nframes_t frames, void* self) {
    auto* backend = static_cast<JackBackend*>(self);
    backend->set_period(frames, backend->sample_rate_);
    return 0;
}

void JackBackend::shutdown_entry(void* self) {
    static_cast<JackBackend*>(self)->server_gone_ = true;
}

std::string JackBackend::client_name() const {
    std::shared_lock life(life_mutex_);
    return client_ ? jack_get_client_name(client_) : "";
}

// The JACK clock need not be the steady clock (it may run from the raw
// monotonic clock, apart by a slowly changing amount), so the two are read
// side by side at every send. A thread preempted between the readings would
// skew the difference: the closest of a few readings counts. The JACK clock
// counts microseconds, taken as the middle of its microsecond.
int64_t JackBackend::jack_time_ns(int64_t steady_ns) const {
    constexpr int64_t CLOSE_NS = 3'000;
    int64_t best_window = INT64_MAX;
    int64_t difference = 0;
    for (int i = 0; i < 4 && best_window > CLOSE_NS; ++i) {
        int64_t before = options_.clock();
        auto jack_us = static_cast<int64_t>(jack_get_time());
        int64_t after = options_.clock();
        if (after - before < best_window) {
            best_window = after - before;
            difference = (jack_us * 1000 + 500) - (before + (after - before) / 2);
        }
    }
    return steady_ns + difference;
}

int JackBackend::send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) {
    std::shared_lock life(life_mutex_);
    if (!open_ || server_gone_) return 0;
    auto ports = static_cast<uint16_t>(port_mask & ((1u << PORTS) - 1));
    if (ports == 0) return 1;  // none of this interface's ports
    TimedEvent event;
    const int64_t latency = latency_ns_;
    event.time_ns = jack_time_ns(due_ns + latency);
    if (event.time_ns - static_cast<int64_t>(jack_get_time()) * 1000 < latency) ++handed_late_;
    event.port_mask = ports;
    event.length = message.length;
    event.bytes = message.bytes;
    // A full queue empties within one cycle: the caller repeats the call.
    return sends_.push(event) ? 1 : 0;
}

int JackBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    // JACK carries whole messages: single bytes are gathered into them.
    std::optional<MidiMessage> message;
    {
        std::lock_guard lock(assembler_mutex_);
        message = assembler_.feed(byte);
    }
    if (!message) return open_ && !server_gone_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

int JackBackend::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t due_ns) {
    auto message = make_midi_message(status, data);
    if (!message) return open_ && !server_gone_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

int JackBackend::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                        int64_t due_ns) {
    auto message = make_midi_message(status, data1, data2);
    if (!message) return open_ && !server_gone_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

int JackBackend::read(uint8_t* buffer, int size, uint8_t) { return input_.read(buffer, size); }

int JackBackend::input_on(InputCallback callback, uint8_t, uint8_t input_mask) {
    input_mask_ = input_mask;
    input_.set_callback(std::move(callback));
    listening_ = true;
    return 1;
}

int JackBackend::input_off(uint8_t, uint8_t) {
    listening_ = false;
    input_.clear_callback();
    return 1;
}

int JackBackend::load_bank(const std::filesystem::path&) { return 1; }

int JackBackend::set_hardware(int, int) { return 1; }

int JackBackend::set_special(int, const uint8_t* value) { return value ? 1 : 0; }

int JackBackend::set_thru(int on, uint16_t port_mask) {
    thru_ports_ = port_mask;
    thru_on_ = on != 0;
    return 1;
}

std::string JackBackend::last_error() const {
    std::shared_lock life(life_mutex_);
    if (server_gone_) return "the JACK server has shut down";
    return error_;
}

bool JackBackend::start_input_thread(std::string& reason) {
    input_stop_ = false;
    return start_driver_thread(input_thread_, "JACK input thread", reason, [this] { input_loop(); });
}

void JackBackend::stop_input_thread() {
    if (!input_thread_.joinable()) return;
    input_stop_ = true;
    sem_post(&input_ready_);
    input_thread_.join();
}

// Wakes when the process callback has passed input on; hands it to the
// program in the order it arrived.
void JackBackend::input_loop() {
    std::array<uint8_t, 1024> bytes;
    for (;;) {
        while (sem_wait(&input_ready_) != 0 && errno == EINTR) {
        }
        if (input_stop_) return;
        std::size_t n = 0;
        InputChunk chunk;
        while (input_chunks_.pop(chunk)) {
            if (n + chunk.length > bytes.size()) {
                input_.deliver(bytes.data(), n);
                n = 0;
            }
            std::copy_n(chunk.bytes.begin(), chunk.length, bytes.begin() + static_cast<std::ptrdiff_t>(n));
            n += chunk.length;
        }
        if (n > 0) input_.deliver(bytes.data(), n);
    }
}

}  // namespace kadenzo::drivers
