// Taking the raw input ring, the running-status parser and the parsed-event
// queue (foreground only: one writer, one reader).
#include "engine/midi_input.h"

#include "model/context.h"
#include "engine/midi_bytes.h"
#include "engine/input_callback.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace kadenzo {

namespace {

enum ParseState : int16_t { kIdle = 0, kFirstData = 1, kSecondData = 2, kSysEx = 3 };

int data_bytes(uint8_t status) {
    if (status >= 0xF0) return 0;
    if (status >= 0xC0 && status < 0xE0) return 1;
    return 2;
}

// A full queue keeps the events it holds and drops the new one, as the raw
// ring does, so a burst can never make the queue look empty.
void store_event(MidiControl& m, uint8_t status, uint8_t data1, uint8_t data2, int16_t stamp) {
    const auto size = static_cast<uint16_t>(m.xevent_que.size());
    if (size == 0) return;
    const auto next = static_cast<uint16_t>((m.xevent_write_index + 1) % size);
    if (next == m.xevent_read_index) return;
    m.xevent_que[m.xevent_write_index] = {status, data1, data2};
    if (m.xevent_write_index < m.xevent_division.size()) m.xevent_division[m.xevent_write_index] = stamp;
    m.xevent_write_index = next;
}

// A data byte: completes a one-byte message or waits for the second byte.
void take_data(MidiControl& m, uint8_t byte, int16_t stamp) {
    if (m.data_expected == 1) {
        store_event(m, m.running_status, byte, 0, stamp);
        m.parse_state = kIdle;
        return;
    }
    m.first_data = byte;
    m.parse_state = kSecondData;
}

// Start, Continue and Stop play or stop the page's playback.
void real_time_message(Playback& pb, uint8_t byte) {
    const Context& ctx = pb.ctx;
    const bool playing = ctx.rt.playing != 0;
    const bool toggles = ((byte == MIDI_START || byte == MIDI_CONTINUE) && !playing) ||
                         (byte == MIDI_STOP && playing);
    if (toggles && ctx.mctrl.receive_start_stop != 0) {
        transport(pb, TransportCommand::play_stop);
    }
    // A Start that started nothing leaves no clock count waiting for a
    // later playback.
    if (ctx.rt.playing == 0) pb.ctx.rt.start_waiting = false;
}

}  // namespace

void midi_parse(MidiControl& m, uint8_t byte, int16_t stamp) {
    switch (m.parse_state) {
    case kSysEx:
        if (byte == MIDI_SYSEX_END) m.parse_state = kIdle;
        return;
    case kFirstData:
        take_data(m, byte, stamp);
        return;
    case kSecondData:
        store_event(m, m.running_status, m.first_data, byte, stamp);
        m.parse_state = kIdle;
        return;
    default:
        break;
    }
    if (byte == MIDI_SYSEX) {
        m.parse_state = kSysEx;
        return;
    }
    if (byte < 0x80) {
        // Data before any status byte runs with status 0, which nothing acts on.
        m.data_expected = static_cast<int16_t>(data_bytes(m.running_status));
        take_data(m, byte, stamp);
        return;
    }
    m.running_status = byte;
    m.data_expected = static_cast<int16_t>(data_bytes(byte));
    if (m.data_expected != 0)
        m.parse_state = kFirstData;
    else
        store_event(m, byte, 0, 0, stamp);
}

bool xevent_pop(MidiControl& m, MidiEvent& event, int16_t* stamp) {
    const auto size = static_cast<uint16_t>(m.xevent_que.size());
    if (size == 0 || m.xevent_read_index == m.xevent_write_index) return false;
    event = m.xevent_que[m.xevent_read_index];
    if (stamp)
        *stamp = m.xevent_read_index < m.xevent_division.size() ? m.xevent_division[m.xevent_read_index] : int16_t{0};
    m.xevent_read_index = static_cast<uint16_t>((m.xevent_read_index + 1) % size);
    return true;
}

bool xevent_waiting(const MidiControl& m) { return m.xevent_read_index != m.xevent_write_index; }

void midi_input_poll(Playback& pb) {
    // A tempo source's start and stop steer transport at the same place.
    sync_transport_poll(pb);
    MidiControl& m = pb.ctx.mctrl;
    uint8_t byte = 0;
    for (int16_t stamp = 0; raw_data_pop(pb.ctx.rt, byte, &stamp);) {
        if (byte == MIDI_START || byte == MIDI_CONTINUE || byte == MIDI_STOP)
            real_time_message(pb, byte);
        else if (byte != MIDI_ACTIVE_SENSING)
            midi_parse(m, byte, stamp);
    }
    if (xevent_waiting(m)) midi_events(pb);
}

}  // namespace kadenzo
