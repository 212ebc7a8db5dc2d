// The choice of priority, and the Linux calls behind it.
#include "drivers/core/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace kadenzo::drivers {

namespace {

constexpr const char* RTKIT_SERVICE = "org.freedesktop.RealtimeKit1";
constexpr const char* RTKIT_PATH = "/org/freedesktop/RealtimeKit1";

uint64_t this_thread_id() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

// The system bus for one question to rtkit; closed again at once (asked
// once per thread start, never while playing).
class SystemBus {
public:
    SystemBus() {
        if (sd_bus_open_system(&bus_) < 0) bus_ = nullptr;
    }
    ~SystemBus() { sd_bus_flush_close_unref(bus_); }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    bool open() const { return bus_ != nullptr; }

    // A property of type 'i' or 'x'; false when it can't be read.
    bool property(const char* name, char type, void* value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int rc = sd_bus_get_property_trivial(bus_, RTKIT_SERVICE, RTKIT_PATH, RTKIT_SERVICE, name,
                                                   &error, type, value);
        sd_bus_error_free(&error);
        return rc >= 0;
    }

    template <class Value>
    bool call(const char* method, const char* types, Value value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int rc = sd_bus_call_method(bus_, RTKIT_SERVICE, RTKIT_PATH, RTKIT_SERVICE, method, &error, &reply,
                                          types, this_thread_id(), value);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return rc >= 0;
    }

private:
    sd_bus* bus_ = nullptr;
};

}  // namespace

std::string describe(const PriorityGrant& grant) {
    switch (grant.kind) {
    case PriorityKind::realtime: return "SCHED_FIFO " + std::to_string(grant.level);
    case PriorityKind::rtkit: return "SCHED_FIFO " + std::to_string(grant.level) + " (rtkit)";
    case PriorityKind::nice: return "nice " + std::to_string(grant.level);
    case PriorityKind::normal: break;
    }
    return "normal";
}

int LinuxScheduling::rtprio_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 99));
}

bool LinuxScheduling::set_fifo(int priority) {
    // A thread of normal scheduling would otherwise wake up to 50 us late.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = priority;
    // Threads made by this one must not inherit it.
    return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

int LinuxScheduling::rtkit_max_priority() {
    SystemBus bus;
    int32_t max = 0;
    if (!bus.open() || !bus.property("MaxRealtimePriority", 'i', &max)) return 0;
    // rtkit grants only to a process whose RLIMIT_RTTIME bounds a runaway
    // real-time thread; its own ceiling is the usual choice.
    int64_t rttime = 0;
    if (!bus.property("RTTimeUSecMax", 'x', &rttime) || rttime <= 0) return 0;
    rlimit limit{static_cast<rlim_t>(rttime), static_cast<rlim_t>(rttime)};
    rlimit now{};
    if (getrlimit(RLIMIT_RTTIME, &now) == 0 && now.rlim_max != RLIM_INFINITY && now.rlim_max < limit.rlim_max)
        limit = now;
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return 0;
    return std::max(0, static_cast<int>(max));
}

bool LinuxScheduling::rtkit_realtime(int priority) {
    SystemBus bus;
    if (!bus.open() || !bus.call("MakeThreadRealtime", "tu", static_cast<uint32_t>(priority))) return false;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    return true;
}

bool LinuxScheduling::set_nice(int nice) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Per thread: Linux applies PRIO_PROCESS with a thread id to that thread.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(this_thread_id()), nice) == 0;
}

bool LinuxScheduling::rtkit_nice(int nice) {
    SystemBus bus;
    return bus.open() && bus.call("MakeThreadHighPriority", "ti", static_cast<int32_t>(nice));
}

PriorityGrant raise_thread_priority(SchedulingSystem& system, int priority, int nice) {
    if (system.set_fifo(priority)) return {PriorityKind::realtime, priority};
    // An unprivileged user may still have a real-time allowance below ours.
    const int allowed = std::min(system.rtprio_limit(), priority);
    if (allowed >= 1 && system.set_fifo(allowed)) return {PriorityKind::realtime, allowed};
    const int rtkit = std::min(system.rtkit_max_priority(), priority);
    if (rtkit >= 1 && system.rtkit_realtime(rtkit)) return {PriorityKind::rtkit, rtkit};
    if (system.set_nice(nice) || system.rtkit_nice(nice)) return {PriorityKind::nice, nice};
    return {};
}

PriorityGrant raise_this_thread() {
    LinuxScheduling system;
    return raise_thread_priority(system);
}

PriorityGrant probe_thread_priority() {
    PriorityGrant grant;
    try {
        std::thread([&grant] { grant = raise_this_thread(); }).join();
    } catch (const std::system_error&) {
    }
    return grant;
}

bool lock_memory() {
    rlimit limit{};
    const bool unlimited = getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
    if (!unlimited && geteuid() != 0) return false;
    // Pages are locked as they are first touched: reserved address space
    // (thread stacks, sanitizer shadow) is not brought in whole.
    return mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
}

}  // namespace kadenzo::drivers
