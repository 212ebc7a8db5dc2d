// Starting a back end's own thread. It runs at the priority of every thread
// that decides when a note sounds. Making a thread can fail (the process is
// out of threads or memory); a back end never lets that escape into the
// program: the open fails with the reason instead.
#pragma once

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "drivers/core/thread_priority.h"

namespace kadenzo::drivers {

// Starts `body` on `thread`; false with `reason` ("can't start the <role>:
// ...") when no thread could be made.
template <class Body>
bool start_driver_thread(std::thread& thread, const char* role, std::string& reason, Body&& body) {
    try {
        thread = std::thread([run = std::forward<Body>(body)]() mutable {
            raise_this_thread();
            run();
        });
        return true;
    } catch (const std::system_error& e) {
        reason = std::string("can't start the ") + role + ": " + e.what();
        return false;
    }
}

}  // namespace kadenzo::drivers
