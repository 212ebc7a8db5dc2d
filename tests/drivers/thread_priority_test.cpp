// The choice of priority for the timing threads, on a system that grants or
// refuses each step: own real-time right, the RLIMIT_RTPRIO allowance,
// rtkit, a raised nice value, nothing.
#include "drivers/core/thread_priority.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kadenzo::drivers {
namespace {

// A SchedulingSystem whose answers come from the fields below; each request, not each query, is
// appended to calls as text, so a test can check both the grant and the order of the attempts.
class FakeScheduling final : public SchedulingSystem {
public:
    // When true, set_fifo grants every priority and rtprio is not consulted.
    bool fifo_privileged = false;  // any priority, as root or CAP_SYS_NICE
    // Without the privilege, set_fifo grants only priorities from 1 to this value, so the default
    // 0 refuses every one.
    int rtprio = 0;
    // rtkit_realtime grants only priorities up to this value; the expected calls show no rtkit
    // request at all when it is 0.
    int rtkit_max = 0;             // 0 = rtkit not there
    bool rtkit_grants = true;
    bool nice_allowed = false;
    bool rtkit_nice_grants = false;
    std::vector<std::string> calls;

    int rtprio_limit() override { return rtprio; }
    bool set_fifo(int priority) override {
        calls.push_back("fifo " + std::to_string(priority));
        return fifo_privileged || (priority >= 1 && priority <= rtprio);
    }
    int rtkit_max_priority() override { return rtkit_max; }
    bool rtkit_realtime(int priority) override {
        calls.push_back("rtkit " + std::to_string(priority));
        return rtkit_grants && priority <= rtkit_max;
    }
    bool set_nice(int nice) override {
        calls.push_back("nice " + std::to_string(nice));
        return nice_allowed;
    }
    bool rtkit_nice(int nice) override {
        calls.push_back("rtkit nice " + std::to_string(nice));
        return rtkit_nice_grants;
    }
};

// The expected calls trace the order: SCHED_FIFO 30 first; with an allowance from 1 to 29, FIFO
// again at that allowance; then rtkit at its maximum; then nice -10 directly; then nice -10
// through rtkit; and a normal grant when all of them fail.
TEST(TimingPriority, EachFallbackInTurn) {
    struct Case {
        const char* what;
        FakeScheduling system;
        PriorityGrant expected;
        std::vector<std::string> calls;
    };
    // Starts from a default FakeScheduling and applies one setter, so each case states only the
    // fields it changes.
    auto with = [](auto set) {
        FakeScheduling s;
        set(s);
        return s;
    };
    Case cases[] = {
        {"privileged", with([](FakeScheduling& s) { s.fifo_privileged = true; }), {PriorityKind::realtime, 30},
         {"fifo 30"}},
        {"audio group, RLIMIT_RTPRIO 95", with([](FakeScheduling& s) { s.rtprio = 95; }),
         {PriorityKind::realtime, 30}, {"fifo 30"}},
        {"allowance below ours", with([](FakeScheduling& s) { s.rtprio = 20; }), {PriorityKind::realtime, 20},
         {"fifo 30", "fifo 20"}},
        {"rtkit", with([](FakeScheduling& s) { s.rtkit_max = 20; }), {PriorityKind::rtkit, 20},
         {"fifo 30", "rtkit 20"}},
        {"rtkit refuses, nice allowed",
         with([](FakeScheduling& s) {
             s.rtkit_max = 20;
             s.rtkit_grants = false;
             s.nice_allowed = true;
         }),
         {PriorityKind::nice, -10}, {"fifo 30", "rtkit 20", "nice -10"}},
        {"nice through rtkit", with([](FakeScheduling& s) { s.rtkit_nice_grants = true; }),
         {PriorityKind::nice, -10}, {"fifo 30", "nice -10", "rtkit nice -10"}},
        {"everything refused", FakeScheduling{}, {PriorityKind::normal, 0},
         {"fifo 30", "nice -10", "rtkit nice -10"}},
    };
    // Each case owns its FakeScheduling, so its calls start empty and no case sees another's
    // requests.
    for (Case& c : cases) {
        EXPECT_EQ(raise_thread_priority(c.system), c.expected) << c.what;
        EXPECT_EQ(c.system.calls, c.calls) << c.what;
    }
}

// The default grant describes as "normal"; an rtkit grant is written as SCHED_FIFO and marked as
// coming from rtkit.
TEST(TimingPriority, DescribedForTheReport) {
    EXPECT_EQ(describe({PriorityKind::realtime, 30}), "SCHED_FIFO 30");
    EXPECT_EQ(describe({PriorityKind::rtkit, 20}), "SCHED_FIFO 20 (rtkit)");
    EXPECT_EQ(describe({PriorityKind::nice, -10}), "nice -10");
    EXPECT_EQ(describe({}), "normal");
}

}  // namespace
}  // namespace kadenzo::drivers
