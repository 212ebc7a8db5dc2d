// The JACK back end's timing: each outgoing message carries the JACK time it
// is due at; every process cycle takes the messages that fall inside it, with
// the frame offset of their time, and merges them with the echoed input.
// Pure arithmetic on times the caller supplies, so it is tested without JACK.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kadenzo::drivers {

// One outgoing MIDI message and the time it must be heard (JACK clock).
struct TimedEvent {
    int64_t time_ns = 0;
    uint16_t port_mask = 0;  // bit k = output port k + 1
    uint8_t length = 0;
    std::array<uint8_t, 3> bytes{};
};

// A process cycle as JACK reports it: its first frame and frame count, and
// the times at which it and the next cycle begin.
struct CycleTimes {
    uint32_t first_frame = 0;
    uint32_t frames = 0;
    int64_t start_ns = 0;
    int64_t next_ns = 0;
};

// The offset in `cycle` of the frame nearest to `time_ns`: negative for a time
// before the cycle, `cycle.frames` or more for one after it.
int64_t frame_offset(const CycleTimes& cycle, int64_t time_ns);

// One message written into the output buffers of a cycle.
struct CycleWrite {
    uint32_t offset = 0;
    uint16_t port_mask = 0;
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

// The messages waiting for their cycle, in time order. It is filled and
// emptied by the process thread alone; its storage is reserved up front, so
// neither allocates.
class JackSchedule {
public:
    // Up to `capacity` waiting messages, up to `per_cycle` written per cycle.
    JackSchedule(std::size_t capacity, std::size_t per_cycle);

    // Behind every message due at the same time or earlier. False when full.
    bool add(const TimedEvent& event);
    // The messages due before the end of `cycle`, in time order, at their
    // offsets; those already late at offset 0. They leave the schedule; the
    // writes stay valid until the next call. Beyond `per_cycle` messages the
    // rest wait for the next cycle.
    std::span<const CycleWrite> take_due(const CycleTimes& cycle);

    std::size_t size() const { return pending_.size(); }
    bool full() const { return pending_.size() >= capacity_; }
    void clear() { pending_.clear(); }

private:
    std::size_t capacity_;
    std::vector<TimedEvent> pending_;
    std::vector<TimedEvent> taken_;
    std::vector<CycleWrite> writes_;
};

// Calls `write` for every message of both lists in offset order (each list is
// in offset order already); at equal offsets those of `first` go first.
template <typename Write>
void merge_by_offset(std::span<const CycleWrite> first, std::span<const CycleWrite> second,
                     Write&& write) {
    std::size_t i = 0, j = 0;
    while (i < first.size() || j < second.size()) {
        bool take_first = j == second.size() ||
                          (i < first.size() && first[i].offset <= second[j].offset);
        write(take_first ? first[i++] : second[j++]);
    }
}

}  // namespace kadenzo::drivers
