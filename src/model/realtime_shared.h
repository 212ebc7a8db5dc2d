// What the real-time threads share with the foreground. The clock thread, the
// drivers' input threads and the division producer get this structure and
// the driver manager, nothing else of the program: every field is an atomic,
// or a buffer of the raw input ring whose slots pass from the input thread
// to the foreground by the ring's indices. The settings among them are
// copies: dialogs and the document reader write the document's own fields,
// and the foreground copies them in (publish_realtime_settings) before the
// threads need them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "model/clock_source.h"

namespace kadenzo {

inline constexpr int kReadBufferSize = 128;
inline constexpr int kRawRingSize = 1024;

struct ClockCounters {
    std::atomic<uint32_t> clock_count{0};  // counts since playback started
    std::atomic<uint32_t> step_base{0};    // clock_count at which the current division started
    std::atomic<uint32_t> step_due{0};     // clock_count at which the next division is due; 0 = none
    std::atomic<uint32_t> half_due{0};     // clock_count at which nearest_division advances; 0 = none
    std::atomic<uint32_t> step_lead{0};    // counts before step_due at which the tick is raised
    std::atomic<int16_t> clock_out_countdown{0};  // counts left before the next outgoing 0xF8
    std::atomic<int16_t> clock_out_reload{0};     // PPQN / 24
    std::atomic<int16_t> tick_pending{0};  // 1 = the playback tick must run
    // A stop placed on a count (a tempo source's stop on its downbeat): no
    // division due at or after stop_due is raised and no clock byte goes out
    // from it on; stop_reached is 1 once the clock has counted it. 0 = none.
    std::atomic<uint32_t> stop_due{0};
    std::atomic<int16_t> stop_reached{0};
};

struct RealtimeShared {
    RealtimeShared() = default;
    RealtimeShared(const RealtimeShared&) = delete;
    RealtimeShared& operator=(const RealtimeShared&) = delete;

    // The play position. External clock counts only while playing.
    std::atomic<int16_t> playing{0};
    // Divisions of the playing pattern; read by the clock at each half division.
    std::atomic<int16_t> pattern_length{0};
    // Advanced by the clock at each half division; stamps incoming bytes.
    std::atomic<int16_t> nearest_division{0};
    ClockCounters counters;

    // Copies of the settings the threads act on.
    std::atomic<ClockSource> clock_source{ClockSource::internal};
    std::atomic<int16_t> receive_start_stop{0};
    std::atomic<int16_t> send_start_stop{0};
    std::atomic<uint16_t> clock_ports{0xFFFF};

    // Obtained by the Context at start-up: the driver read buffer (the
    // input thread's own) and the raw input ring
    // (every byte but 0xF8): one producer, the input thread, and one
    // consumer, the page loop. Beside each raw byte the division nearest to
    // the moment it arrived, so a note is recorded where it was played.
    std::vector<uint8_t> al;
    std::vector<uint8_t> raw_data;
    std::vector<int16_t> raw_stamp;
    std::atomic<uint16_t> raw_write_index{0};
    std::atomic<uint16_t> raw_read_index{0};
    // Clock bytes that came after a received Start or Continue while the
    // page loop had not yet started the playback; the playback counts them
    // when it starts on the external clock, so none is lost.
    std::atomic<bool> start_waiting{false};
    std::atomic<uint16_t> clocks_after_start{0};
};

}  // namespace kadenzo
