// MIDI input and interface settings: the ports that carry clock, thru and
// input, external control of play, pattern and tempo, and the input buffers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kadenzo {

inline constexpr int kEventQueueSize = 1024;
inline constexpr int kControlFunctions = 5;  // play, pattern select, +, -, tempo

struct MidiControl {
    // Interface settings, kept in the document.
    uint16_t clock_ports = 0xFFFF;
    int16_t thru_enabled = 0;
    uint16_t thru_ports = 1;
    uint8_t input_ports = 1;
    int16_t send_start_stop = 0;
    int16_t receive_start_stop = 0;
    int16_t recording_enabled = 0;
    int16_t external_control_enabled = 0;
    // External control: per function 0 Key, 1 Sw, 2 Ctl, 3 Prg; channel; number.
    std::array<int16_t, kControlFunctions> control_type{0, 0, 0, 0, 2};
    std::array<int16_t, kControlFunctions> control_channel{0, 0, 0, 0, 0};
    std::array<int16_t, kControlFunctions> control_number{37, 48, 38, 36, 1};

    // Parsed three-byte events (status, data 1, data 2), foreground only.
    std::vector<std::array<uint8_t, 3>> xevent_que;
    std::vector<int16_t> xevent_division;  // the arrival stamp of each event's last byte
    uint16_t xevent_write_index = 0;
    uint16_t xevent_read_index = 0;

    // Running-status parser: 0 idle, 1 first data byte, 2 second, 3 System Exclusive.
    int16_t parse_state = 0;
    uint8_t running_status = 0;
    int16_t data_expected = 0;
    uint8_t first_data = 0;
};

}  // namespace kadenzo
