// Whole MIDI messages for back ends that act on messages rather than bytes
// (the synthesizer): message lengths and an assembler for byte-by-byte sends
// with running status.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kadenzo::drivers {

struct MidiMessage {
    std::array<uint8_t, 3> bytes{};
    uint8_t length = 0;

    uint8_t status() const { return bytes[0]; }
    bool is_channel_message() const { return status() >= 0x80 && status() < 0xF0; }
    bool operator==(const MidiMessage&) const = default;
};

// Number of bytes of the message that starts with `status` (including it);
// 0 for data bytes and for system exclusive, whose length is open.
int midi_message_length(uint8_t status);

// A message from up to three bytes as given to DRV_SEND_2 / DRV_SEND_3; its
// length follows from the status byte (surplus bytes are ignored). Nothing for
// a data byte in the status position or a system exclusive start.
std::optional<MidiMessage> make_midi_message(uint8_t status, uint8_t data1 = 0,
                                             uint8_t data2 = 0);

// Builds messages from single bytes: running status for channel messages,
// real-time bytes pass through without disturbing a message in progress,
// system exclusive is skipped up to its end.
class MidiAssembler {
public:
    std::optional<MidiMessage> feed(uint8_t byte);

private:
    uint8_t running_status_ = 0;
    uint8_t status_ = 0;
    std::array<uint8_t, 2> data_{};
    int have_ = 0;
    bool in_sysex_ = false;
};

}  // namespace kadenzo::drivers
