// The program's own pseudo-random generator, shared by the progress blocks, the
// busy indicator and auto fill: a 32-bit linear congruential generator.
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

private:
    uint32_t state_ = 0;
};

}  // namespace kadenzo
