// Helpers for the tests of the real-port back ends (JACK, ALSA, serial): an
// environment variable set for one test, and the program's side of the input
// (the callback that takes bytes with DRV_READ, 128 at a time).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/core/driver_backend.h"

namespace kadenzo::drivers {

// Sets (or, with nullptr, removes) a variable; the old value comes back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// What the program's input callback would have put into its ring.
class ProgramInput {
public:
    InputCallback callback(DriverBackend& backend) {
        return [this, &backend] {
            uint8_t buffer[128];
            int n = backend.read(buffer, 128, 0xFF);
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), buffer, buffer + n);
            arrived_.notify_all();
        };
    }
    // True once `count` bytes are in; false after `limit`.
    bool wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return bytes_.size() >= count; });
    }
    std::vector<uint8_t> bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        bytes_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<uint8_t> bytes_;
};

}  // namespace kadenzo::drivers
