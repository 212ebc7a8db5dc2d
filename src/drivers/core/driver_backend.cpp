// The time base of every send.
#include "drivers/core/driver_backend.h"

#include <time.h>

namespace kadenzo::drivers {

int64_t steady_now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace kadenzo::drivers
