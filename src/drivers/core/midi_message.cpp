// MIDI message lengths and the byte-stream assembler.
#include "drivers/core/midi_message.h"

namespace kadenzo::drivers {

int midi_message_length(uint8_t status) {
    if (status < 0x80) return 0;
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF0:
        return 0;  // system exclusive: open length
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;  // tune request, end of exclusive, real-time, undefined
    }
}

std::optional<MidiMessage> make_midi_message(uint8_t status, uint8_t data1, uint8_t data2) {
    int length = midi_message_length(status);
    if (length == 0) return std::nullopt;
    MidiMessage m;
    m.length = static_cast<uint8_t>(length);
    m.bytes = {status, length > 1 ? data1 : uint8_t{0}, length > 2 ? data2 : uint8_t{0}};
    return m;
}

std::optional<MidiMessage> MidiAssembler::feed(uint8_t byte) {
    if (byte >= 0xF8) return make_midi_message(byte);  // real-time: anywhere, alone
    if (byte >= 0x80) {
        in_sysex_ = byte == 0xF0;
        have_ = 0;
        status_ = in_sysex_ ? 0 : byte;
        // System common messages cancel running status.
        running_status_ = byte < 0xF0 ? byte : 0;
        if (byte == 0xF7) return std::nullopt;  // end of a skipped exclusive
        if (midi_message_length(byte) == 1) {
            status_ = 0;
            return make_midi_message(byte);
        }
        return std::nullopt;
    }
    if (in_sysex_) return std::nullopt;
    if (status_ == 0) {
        if (running_status_ == 0) return std::nullopt;  // stray data byte
        status_ = running_status_;
        have_ = 0;
    }
    data_[static_cast<std::size_t>(have_++)] = byte;
    if (have_ + 1 < midi_message_length(status_)) return std::nullopt;
    auto m = make_midi_message(status_, data_[0], data_[1]);
    status_ = 0;
    have_ = 0;
    return m;
}

}  // namespace kadenzo::drivers
