// The pieces under every back end: the factory, message assembly from single
// bytes, and the input queue between the input thread and DRV_READ.
#include <gtest/gtest.h>

#include <numeric>

#include "drivers/driver_backend.h"
#include "drivers/input_queue.h"
#include "drivers/midi_message.h"
#include "driver_test_util.h"

namespace kadenzo::drivers {
namespace {

TEST(BackendFactory, NamesWithoutABackEndNeverOpen) {
    TempDir dir;
    // (The jack, alsa and serial back ends fail to open only without their
    // devices: their own tests cover that.)
    for (const char* name : {"", "nonesuch", "Monitor", "monitor ", "JACK", "serial2"}) {
        auto backend = make_backend(name, {dir.path(), {}, {}, {}});
        ASSERT_TRUE(backend) << name;
        EXPECT_EQ(backend->open(nullptr), 0) << name;
        EXPECT_FALSE(backend->last_error().empty()) << name;
        EXPECT_EQ(backend->send_3(0x90, 60, 100, 1, 0), 0) << name;
        EXPECT_EQ(backend->close(), 1) << name;
    }
}

struct AssemblyCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> messages;
};

TEST(MidiAssembler, BytesBecomeMessages) {
    const AssemblyCase cases[] = {
        {"note on", {0x99, 36, 100}, {{0x99, 36, 100}}},
        {"running status", {0x90, 60, 100, 62, 0}, {{0x90, 60, 100}, {0x90, 62, 0}}},
        {"program change, running", {0xC1, 5, 6}, {{0xC1, 5}, {0xC1, 6}}},
        {"clock inside a note", {0x90, 0xF8, 60, 0xF8, 100}, {{0xF8}, {0xF8}, {0x90, 60, 100}}},
        {"start and stop", {0xFA, 0xFC}, {{0xFA}, {0xFC}}},
        {"stray data", {60, 100}, {}},
        {"exclusive skipped", {0xF0, 1, 2, 3, 0xF7, 0x80, 60, 0}, {{0x80, 60, 0}}},
        {"song position ends running status", {0x90, 60, 1, 0xF2, 1, 2, 60, 1},
         {{0x90, 60, 1}, {0xF2, 1, 2}}},
        {"new status drops a half message", {0x90, 60, 0xB0, 7, 100}, {{0xB0, 7, 100}}},
    };
    for (const AssemblyCase& c : cases) {
        MidiAssembler assembler;
        std::vector<std::vector<uint8_t>> got;
        for (uint8_t b : c.bytes) {
            if (auto m = assembler.feed(b)) got.emplace_back(m->bytes.begin(), m->bytes.begin() + m->length);
        }
        EXPECT_EQ(got, c.messages) << c.what;
    }
}

TEST(InputQueue, BurstReachesTheCallbackInOrderThroughSmallReads) {
    InputQueue queue;
    std::vector<uint8_t> received;
    std::vector<int> reads;
    queue.set_callback([&] {
        uint8_t buffer[128];
        int n = queue.read(buffer, 128);
        reads.push_back(n);
        received.insert(received.end(), buffer, buffer + n);
    });
    std::vector<uint8_t> burst(200);
    std::iota(burst.begin(), burst.end(), uint8_t{0});
    queue.deliver(burst.data(), burst.size());

    EXPECT_EQ(received, burst);
    EXPECT_EQ(reads, (std::vector<int>{128, 72}));  // called again while bytes remained
}

TEST(InputQueue, NothingKeptOrCalledWhileInputIsOff) {
    InputQueue queue(8);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    queue.deliver(bytes, 4);
    EXPECT_EQ(queue.waiting(), 0u);

    int calls = 0;
    queue.set_callback([&] { ++calls; });  // takes nothing
    queue.deliver(bytes, 4);
    queue.deliver(bytes, 4);
    queue.deliver(bytes, 4);  // beyond the capacity of 8
    EXPECT_EQ(calls, 3);      // once per delivery, not for ever
    EXPECT_EQ(queue.waiting(), 8u);
    EXPECT_EQ(queue.dropped(), 4u);

    queue.clear_callback();
    EXPECT_EQ(queue.waiting(), 0u);
    queue.deliver(bytes, 4);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kadenzo::drivers
