// A bounded queue that several threads fill and one thread empties, without
// locks: the path between senders (foreground, clock thread) and an audio
// process callback, which must never wait. Each cell carries a sequence number
// that says whether it is free for the next push or full for the next pop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kadenzo::drivers {

template <typename T, std::size_t Capacity>
class MpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                  "the capacity is a power of two");

public:
    MpscQueue() : cells_(std::make_unique<Cell[]>(Capacity)) {
        for (std::size_t i = 0; i < Capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // Any thread. False when the queue is full (the value is not kept).
    bool push(const T& value) {
        std::size_t pos = push_pos_.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells_[pos & (Capacity - 1)];
            std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            auto lag = static_cast<std::ptrdiff_t>(sequence - pos);
            if (lag == 0) {
                if (push_pos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
            } else if (lag < 0) {
                return false;  // the consumer has not taken this cell's last value yet
            } else {
                pos = push_pos_.load(std::memory_order_relaxed);  // another producer took it
            }
        }
        cell->value = value;
        cell->sequence.store(pos + 1, std::memory_order_release);
        return true;
    }

    // The one consuming thread. False when nothing is waiting (a value whose
    // producer is still writing it counts as not yet waiting).
    bool pop(T& value) {
        std::size_t pos = pop_pos_.load(std::memory_order_relaxed);
        Cell& cell = cells_[pos & (Capacity - 1)];
        std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<std::ptrdiff_t>(sequence - (pos + 1)) < 0) return false;
        value = cell.value;
        cell.sequence.store(pos + Capacity, std::memory_order_release);
        pop_pos_.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

    static constexpr std::size_t capacity() { return Capacity; }

private:
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        T value{};
    };

    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<std::size_t> push_pos_{0};
    alignas(64) std::atomic<std::size_t> pop_pos_{0};
};

}  // namespace kadenzo::drivers
