// The back ends' raw file descriptors (ALSA's sequencer aside, the serial
// port, the monitor log and the wake-up pipes are plain descriptors).
#pragma once

#include <unistd.h>

namespace kadenzo::drivers {

// Closes `fd` if it is open and marks it closed, so a second close is harmless.
inline void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace kadenzo::drivers
