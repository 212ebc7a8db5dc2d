// The median time of a piece of work over a number of runs, in the unit asked
// for (std::milli, std::micro): the timing programs print medians, which a
// stray preemption does not move.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace kadenzo::bench {

template <class Unit>
double median_time(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, Unit>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace kadenzo::bench
