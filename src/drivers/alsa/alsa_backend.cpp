// The ALSA sequencer driver. The handle is opened non-blocking: a send that
// finds the output full is refused (the caller repeats it) rather than
// waiting, and the input thread sleeps in poll() on the sequencer and a
// wake-up pipe that DRV_CLOSE uses to end it.
#include "drivers/alsa/alsa_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "drivers/core/driver_thread.h"
#include "drivers/core/file_descriptor.h"

namespace kadenzo::drivers {

namespace {
void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void drop_alsa_library_errors() { snd_lib_error_set_handler(drop_alsa_error); }

AlsaBackend::AlsaBackend(const BackendOptions&) {
    out_ports_.fill(-1);
    in_ports_.fill(-1);
}

AlsaBackend::~AlsaBackend() { close(); }

int AlsaBackend::fail(std::string message) {
    error_ = std::move(message);
    return 0;
}

int AlsaBackend::open(const void*) {
    std::unique_lock life(life_mutex_);
    if (open_) return 1;
    error_.clear();
    if (!codec_.ok()) return fail("out of memory for the ALSA MIDI parser");
    int rc = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (rc < 0) {
        seq_ = nullptr;
        return fail(std::string("no ALSA sequencer (/dev/snd/seq): ") + snd_strerror(rc));
    }
    snd_seq_set_client_name(seq_, CLIENT_NAME);
    if (!create_ports()) {
        release();
        return fail("can't create the ALSA sequencer ports");
    }
    if (::pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        release();
        return fail(std::string("can't start the ALSA input: ") + std::strerror(errno));
    }
    std::string reason;
    if (!start_driver_thread(input_thread_, "ALSA input thread", reason, [this] { input_loop(); })) {
        release();
        return fail(reason);
    }
    open_ = true;
    return 1;
}

bool AlsaBackend::create_ports() {
    const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
    for (int i = 0; i < PORTS; ++i) {
        std::string out = "out_" + std::to_string(i + 1);
        std::string in = "in_" + std::to_string(i + 1);
        out_ports_[i] = snd_seq_create_simple_port(
            seq_, out.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
        in_ports_[i] = snd_seq_create_simple_port(
            seq_, in.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, type);
        if (out_ports_[i] < 0 || in_ports_[i] < 0) return false;
    }
    return true;
}

// Closing the handle removes the client with its ports and subscriptions.
void AlsaBackend::release() {
    if (input_thread_.joinable()) {
        uint8_t wake = 1;
        while (::write(wake_fds_[1], &wake, 1) < 0 && errno == EINTR) {
        }
        input_thread_.join();
    }
    close_fd(wake_fds_[0]);
    close_fd(wake_fds_[1]);
    if (seq_) snd_seq_close(seq_);
    seq_ = nullptr;
    out_ports_.fill(-1);
    in_ports_.fill(-1);
}

int AlsaBackend::close() {
    std::unique_lock life(life_mutex_);
    if (!open_) return 1;
    open_ = false;
    release();
    input_.clear_callback();
    listening_ = false;
    return 1;
}

// Direct output to every subscriber of each port of the mask. A refusal on
// the first port leaves nothing sent, so the caller can repeat the call; one
// on a later port loses that copy only.
int AlsaBackend::output(snd_seq_event_t& event, uint16_t port_mask) {
    bool first = true;
    for (int p = 0; p < PORTS; ++p) {
        if (!(port_mask & (1u << p))) continue;
        snd_seq_ev_set_source(&event, out_ports_[p]);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        int rc = snd_seq_event_output_direct(seq_, &event);
        if (rc < 0 && first) return 0;
        first = false;
    }
    return 1;
}

int AlsaBackend::send(const MidiMessage& message, uint16_t port_mask) {
    std::shared_lock life(life_mutex_);
    if (!open_) return 0;
    auto ports = static_cast<uint16_t>(port_mask & ((1u << PORTS) - 1));
    std::lock_guard lock(output_mutex_);
    snd_seq_event_t event;
    if (ports == 0 || !codec_.encode(message.bytes.data(), message.length, event)) return 1;
    return output(event, ports);
}

int AlsaBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t) {
    // The sequencer carries whole messages: single bytes are gathered into them.
    std::optional<MidiMessage> message;
    {
        std::lock_guard lock(assembler_mutex_);
        message = assembler_.feed(byte);
    }
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask);
}

int AlsaBackend::send_2(uint8_t status, uint8_t data, uint16_t port_mask, int64_t) {
    auto message = make_midi_message(status, data);
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask);
}

int AlsaBackend::send_3(uint8_t status, uint8_t data1, uint8_t data2, uint8_t port_mask,
                        int64_t) {
    auto message = make_midi_message(status, data1, data2);
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask);
}

void AlsaBackend::input_loop() {
    int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)) + 1);
    fds[0] = {wake_fds_[0], POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        for (;;) {
            snd_seq_event_t* event = nullptr;
            int rc = snd_seq_event_input(seq_, &event);
            if (rc == -ENOSPC) continue;  // an overrun lost events; the rest still come
            if (rc < 0 || !event) break;  // -EAGAIN: all read
            take_event(*event);
        }
    }
}

// An event that arrived at one of the selected input ports: echoed to the
// thru ports, and its bytes handed to the program.
void AlsaBackend::take_event(snd_seq_event_t& event) {
    int index = -1;
    for (int p = 0; p < PORTS; ++p) {
        if (in_ports_[p] == event.dest.port) index = p;
    }
    if (index < 0 || !(input_mask_ & (1u << index))) return;
    uint8_t bytes[1024];
    std::size_t n = codec_.decode(event, bytes, sizeof bytes);
    if (n == 0) return;  // no MIDI in it (an announcement)
    auto thru_ports = static_cast<uint16_t>(thru_ports_ & ((1u << PORTS) - 1));
    if (thru_on_ && thru_ports != 0) {
        std::lock_guard lock(output_mutex_);
        output(event, thru_ports);
    }
    if (listening_) input_.deliver(bytes, n);
}

int AlsaBackend::read(uint8_t* buffer, int size, uint8_t) { return input_.read(buffer, size); }

int AlsaBackend::input_on(InputCallback callback, uint8_t, uint8_t input_mask) {
    input_mask_ = input_mask;
    input_.set_callback(std::move(callback));
    listening_ = true;
    return 1;
}

int AlsaBackend::input_off(uint8_t, uint8_t) {
    listening_ = false;
    input_.clear_callback();
    return 1;
}

int AlsaBackend::load_bank(const std::filesystem::path&) { return 1; }

int AlsaBackend::set_hardware(int, int) { return 1; }

int AlsaBackend::set_special(int, const uint8_t* value) { return value ? 1 : 0; }

int AlsaBackend::set_thru(int on, uint16_t port_mask) {
    thru_ports_ = port_mask;
    thru_on_ = on != 0;
    return 1;
}

std::string AlsaBackend::last_error() const {
    std::shared_lock life(life_mutex_);
    return error_;
}

}  // namespace kadenzo::drivers
