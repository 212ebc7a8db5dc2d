// Waiting messages of the JACK back end and their place in a cycle.
#include "drivers/jack/jack_schedule.h"

#include <algorithm>

namespace kadenzo::drivers {

namespace {

// Beyond this distance a time is simply "long before" or "long after" the
// cycle; it also keeps the products below from overflowing.
constexpr int64_t FAR_NS = 60'000'000'000;

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int64_t frame_offset(const CycleTimes& cycle, int64_t time_ns) {
    int64_t span_ns = cycle.next_ns - cycle.start_ns;
    int64_t from_start = time_ns - cycle.start_ns;
    if (span_ns <= 0 || cycle.frames == 0) return from_start < 0 ? -1 : 0;
    if (from_start < -FAR_NS) return -1;
    if (from_start > FAR_NS) return int64_t{cycle.frames} + 1;
    // Nearest frame: floor((2 * t * frames + span) / (2 * span)).
    return floor_div(2 * from_start * cycle.frames + span_ns, 2 * span_ns);
}

JackSchedule::JackSchedule(std::size_t capacity, std::size_t per_cycle) : capacity_(capacity) {
    pending_.reserve(capacity);
    taken_.reserve(per_cycle);
    writes_.reserve(per_cycle);
}

bool JackSchedule::add(const TimedEvent& event) {
    if (full()) return false;
    auto later = std::upper_bound(pending_.begin(), pending_.end(), event.time_ns,
                                  [](int64_t t, const TimedEvent& e) { return t < e.time_ns; });
    pending_.insert(later, event);
    return true;
}

std::span<const CycleWrite> JackSchedule::take_due(const CycleTimes& cycle) {
    taken_.clear();
    writes_.clear();
    std::size_t n = 0;
    while (n < pending_.size() && n < taken_.capacity()) {
        int64_t offset = frame_offset(cycle, pending_[n].time_ns);
        if (offset >= int64_t{cycle.frames}) break;
        taken_.push_back(pending_[n]);
        ++n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    // The offsets are taken again from the copies, whose storage now stays put.
    for (const TimedEvent& e : taken_) {
        int64_t offset = std::max<int64_t>(0, frame_offset(cycle, e.time_ns));
        writes_.push_back({static_cast<uint32_t>(offset), e.port_mask, e.bytes.data(), e.length});
    }
    return writes_;
}

}  // namespace kadenzo::drivers
