// The JACK back end's timing arithmetic, without a server: where a time falls
// in a cycle, which waiting messages a cycle takes, and how they merge with
// echoed input.
#include "drivers/jack/jack_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace kadenzo::drivers {
namespace {

// A 256-frame cycle at 48 kHz whose measured length is a little off the
// nominal 5333333 ns, as JACK's filtered clock reports it.
constexpr CycleTimes CYCLE{480'000, 256, 10'000'000'000, 10'005'340'000};
constexpr int64_t SPAN = CYCLE.next_ns - CYCLE.start_ns;

int64_t at_frame(double frame) { return CYCLE.start_ns + static_cast<int64_t>(frame * SPAN / 256); }

TEST(FrameOffset, TimesFallOnTheNearestFrameOfTheCycle) {
    struct Case {
        const char* what;
        int64_t time_ns;
        int64_t offset;
    } cases[] = {
        {"cycle start", CYCLE.start_ns, 0},
        {"one frame in", at_frame(1), 1},
        {"just under half a frame", at_frame(7.49), 7},
        {"just over half a frame", at_frame(7.51), 8},
        {"last frame", at_frame(255), 255},
        {"rounds up into the next cycle", at_frame(255.6), 256},
        {"next cycle's start", CYCLE.next_ns, 256},
        {"one frame before the cycle", at_frame(-1), -1},
        {"less than half a frame before", at_frame(-0.4), 0},
        {"a minute late", CYCLE.start_ns - 61'000'000'000, -1},
        {"a minute ahead", CYCLE.start_ns + 61'000'000'000, 257},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_offset(CYCLE, c.time_ns), c.offset) << c.what;

    CycleTimes stopped = CYCLE;
    stopped.next_ns = stopped.start_ns;  // no usable cycle length: everything now
    EXPECT_EQ(frame_offset(stopped, CYCLE.start_ns + 1'000'000), 0);
}

TimedEvent note(int64_t time_ns, uint8_t key, uint16_t ports = 1) {
    return {time_ns, ports, 3, {0x90, key, 100}};
}

std::vector<std::pair<uint32_t, uint8_t>> offsets_and_keys(std::span<const CycleWrite> writes) {
    std::vector<std::pair<uint32_t, uint8_t>> out;
    for (const CycleWrite& w : writes) {
        EXPECT_EQ(w.size, 3u);
        out.emplace_back(w.offset, w.bytes[1]);
    }
    return out;
}

TEST(JackSchedule, EachCycleTakesItsMessagesInTimeOrderAndLateOnesFirst) {
    JackSchedule schedule(16, 16);
    CycleTimes next = CYCLE;
    next.first_frame += 256;
    next.start_ns = CYCLE.next_ns;
    next.next_ns = CYCLE.next_ns + SPAN;

    ASSERT_TRUE(schedule.add(note(at_frame(300), 5)));   // the next cycle, offset 44
    ASSERT_TRUE(schedule.add(note(at_frame(100), 2)));
    ASSERT_TRUE(schedule.add(note(at_frame(100), 3)));   // same time: after the one added first
    ASSERT_TRUE(schedule.add(note(at_frame(-500), 1)));  // already late
    ASSERT_TRUE(schedule.add(note(at_frame(-10), 0)));   // late too, but less
    ASSERT_TRUE(schedule.add(note(at_frame(255.7), 4)));  // nearest frame is the next cycle's first

    using Writes = std::vector<std::pair<uint32_t, uint8_t>>;
    EXPECT_EQ(offsets_and_keys(schedule.take_due(CYCLE)), (Writes{{0, 1}, {0, 0}, {100, 2}, {100, 3}}));
    EXPECT_EQ(schedule.size(), 2u);
    EXPECT_EQ(offsets_and_keys(schedule.take_due(next)), (Writes{{0, 4}, {44, 5}}));
    EXPECT_EQ(schedule.size(), 0u);
}

TEST(JackSchedule, LimitsHoldWithoutLosingMessages) {
    JackSchedule schedule(4, 2);
    for (uint8_t k = 0; k < 4; ++k) ASSERT_TRUE(schedule.add(note(at_frame(10 + k), k)));
    EXPECT_TRUE(schedule.full());
    EXPECT_FALSE(schedule.add(note(at_frame(20), 9)));  // the sender repeats it later

    // Two per cycle: the rest wait, and in the next cycle they are late.
    auto first = schedule.take_due(CYCLE);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].bytes[1], 1);
    CycleTimes next = CYCLE;
    next.start_ns = CYCLE.next_ns;
    next.next_ns = CYCLE.next_ns + SPAN;
    using Writes = std::vector<std::pair<uint32_t, uint8_t>>;
    EXPECT_EQ(offsets_and_keys(schedule.take_due(next)), (Writes{{0, 2}, {0, 3}}));
}

TEST(JackSchedule, MergeKeepsOffsetOrderWithScheduledMessagesFirstOnTies) {
    const uint8_t a[] = {1}, b[] = {2}, c[] = {3}, x[] = {10}, y[] = {11};
    std::vector<CycleWrite> due = {{0, 1, a, 1}, {64, 1, b, 1}, {64, 1, c, 1}};
    std::vector<CycleWrite> thru = {{10, 2, x, 1}, {64, 2, y, 1}};
    std::vector<uint8_t> order;
    merge_by_offset(due, thru, [&](const CycleWrite& w) { order.push_back(w.bytes[0]); });
    EXPECT_EQ(order, (std::vector<uint8_t>{1, 10, 2, 3, 11}));

    order.clear();
    merge_by_offset({}, thru, [&](const CycleWrite& w) { order.push_back(w.bytes[0]); });
    EXPECT_EQ(order, (std::vector<uint8_t>{10, 11}));
}

}  // namespace
}  // namespace kadenzo::drivers
