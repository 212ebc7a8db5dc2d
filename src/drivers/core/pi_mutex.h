// A mutex with priority inheritance: a real-time thread that waits for it
// lends its priority to the holder, so a page loop preempted by a busy
// machine while it holds the lock for a moment cannot hold the real-time
// thread up (no priority inversion). A std::mutex cannot ask for that.
#pragma once

#include <pthread.h>

namespace kadenzo::drivers {

class PiMutex {
public:
    PiMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Where the system lacks it the mutex works as a plain one.
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PiMutex() { pthread_mutex_destroy(&mutex_); }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;

    void lock() { pthread_mutex_lock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

}  // namespace kadenzo::drivers
