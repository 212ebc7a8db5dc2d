// The lock-free queue between senders and the JACK process callback: several
// producers at once lose nothing, keep each producer's order, and a full
// queue refuses rather than overwrites.
#include "drivers/core/mpsc_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kadenzo::drivers {
namespace {

struct Item {
    int producer = 0;
    int sequence = 0;
};

TEST(MpscQueue, ProducersRacingLoseNothingAndKeepTheirOrder) {
    constexpr int PRODUCERS = 3;
    constexpr int EACH = 20000;
    MpscQueue<Item, 256> queue;  // small, so that it fills up often
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < EACH; ++i) {
                while (!queue.push({p, i})) std::this_thread::yield();
            }
        });
    }
    std::vector<int> next(PRODUCERS, 0);
    int taken = 0;
    while (taken < PRODUCERS * EACH) {
        Item item;
        if (!queue.pop(item)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(item.sequence, next[item.producer]) << "producer " << item.producer;
        ++next[item.producer];
        ++taken;
    }
    for (std::thread& t : producers) t.join();
    Item extra;
    EXPECT_FALSE(queue.pop(extra));
}

TEST(MpscQueue, AFullQueueRefusesAndEmptyOneGivesNothing) {
    MpscQueue<int, 4> queue;
    int value = 0;
    EXPECT_FALSE(queue.pop(value));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.push(i));
    EXPECT_FALSE(queue.push(99));
    for (int round = 0; round < 3; ++round) {  // wrapping around keeps the order
        ASSERT_TRUE(queue.pop(value));
        EXPECT_EQ(value, round);
        EXPECT_TRUE(queue.push(4 + round));
    }
    for (int expected : {3, 4, 5, 6}) {
        ASSERT_TRUE(queue.pop(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(queue.pop(value));
}

}  // namespace
}  // namespace kadenzo::drivers
