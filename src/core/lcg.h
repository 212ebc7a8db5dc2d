// The program's own pseudo-random generator: the page loop's for the progress
// blocks and the busy indicator, a fork of it for each playback's auto fill;
// a 32-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace kadenzo {

class Lcg {
public:
    void seed(uint32_t s) { state_ = s; }
    // Next value, 0..0x7FFF.
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    uint32_t state() const { return state_; }
    // A generator of its own for another user (the division producer),
    // seeded with two numbers of this one: from then on neither sequence
    // moves the other, and one seed still decides both.
    Lcg fork() {
        const auto high = static_cast<uint32_t>(next());
        Lcg other;
        other.seed(high << 15 | static_cast<uint32_t>(next()));
        return other;
    }

private:
    uint32_t state_ = 0;
};

}  // namespace kadenzo
