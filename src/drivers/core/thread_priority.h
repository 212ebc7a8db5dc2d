// The priority of the threads that decide when a note sounds: the clock
// thread (which also produces each division's events) and the drivers' own
// threads. Real-time FIFO scheduling where RLIMIT_RTPRIO allows it (the
// usual audio-group set-up), else real-time scheduling granted by rtkit over
// the system D-Bus, else a raised nice value (by right or through rtkit),
// else normal scheduling.
#pragma once

#include <cstdint>
#include <string>

namespace kadenzo::drivers {

enum class PriorityKind : uint8_t { normal, nice, rtkit, realtime };

struct PriorityGrant {
    PriorityKind kind = PriorityKind::normal;
    int level = 0;  // the real-time priority, or the nice value
    bool operator==(const PriorityGrant&) const = default;
};

// For the debug report and the start-up line: "SCHED_FIFO 30",
// "SCHED_FIFO 20 (rtkit)", "nice -10", "normal".
std::string describe(const PriorityGrant& grant);

// The system's side of the choice, each call for the calling thread; a thin
// interface so that the choice can be tested with a system that refuses.
class SchedulingSystem {
public:
    virtual ~SchedulingSystem() = default;
    // The RLIMIT_RTPRIO soft limit (0 = no real-time priority of one's own).
    virtual int rtprio_limit() = 0;
    virtual bool set_fifo(int priority) = 0;
    // rtkit's highest real-time priority, 0 when rtkit cannot be reached.
    virtual int rtkit_max_priority() = 0;
    virtual bool rtkit_realtime(int priority) = 0;
    virtual bool set_nice(int nice) = 0;
    virtual bool rtkit_nice(int nice) = 0;
};

// The real system calls; rtkit through sd-bus. Also sets the calling
// thread's timer slack to its smallest, granted or not.
class LinuxScheduling final : public SchedulingSystem {
public:
    int rtprio_limit() override;
    bool set_fifo(int priority) override;
    int rtkit_max_priority() override;
    bool rtkit_realtime(int priority) override;
    bool set_nice(int nice) override;
    bool rtkit_nice(int nice) override;
};

// Ahead of every ordinary thread; the threads that get it do a few
// microseconds of work per event, so they cannot starve the others, audio
// threads included. JACK's own process thread usually runs higher.
inline constexpr int kTimingPriority = 30;
inline constexpr int kTimingNice = -10;

// Raises the calling thread as far as the system allows: FIFO at
// `priority` (or at the RLIMIT_RTPRIO allowance below it), else rtkit's
// real-time (at most its maximum), else `nice`, else nothing.
PriorityGrant raise_thread_priority(SchedulingSystem& system, int priority = kTimingPriority,
                                    int nice = kTimingNice);

// The same for the calling thread on this system.
PriorityGrant raise_this_thread();

// What a timing thread started now would get: asked on a thread of its own
// that ends at once.
PriorityGrant probe_thread_priority();

// Locks the process's memory, present and future, so that a busy machine
// cannot page out what the timing threads touch; only where the memory lock
// limit is unlimited or the user is privileged (an allocation past a finite
// limit would fail).
bool lock_memory();

}  // namespace kadenzo::drivers
