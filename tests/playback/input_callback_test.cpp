// MIDI input through the driver's input thread: bytes reach rt.raw_data in
// order through 128-byte reads, MIDI clock is never stored and counts only
// while playing on the external clock, and a full ring keeps what it holds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/context.h"
#include "manager_test_util.h"
#include "engine/input_callback.h"
#include "engine/interface_setup.h"

namespace kadenzo {
namespace {

using namespace drivers;

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .inputs = 2});
        ctx_.mctrl.input_ports = 0x02;
        manager_.set_external_clock([this] { ++clocks_; });
        load_interface(ctx_, manager_);
        ASSERT_EQ(ctx_.drv.driver_ready, 1);
    }
    // Input arriving on a thread of its own, as a device's does.
    void arrive(const std::vector<uint8_t>& bytes) {
        auto* backend = dynamic_cast<RecordingBackend*>(manager_.backend(1));
        ASSERT_NE(backend, nullptr);
        std::thread input([&] { backend->deliver_input(bytes); });
        input.join();
    }
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> out;
        for (uint8_t b; raw_data_pop(ctx_.rt, b);) out.push_back(b);
        return out;
    }

    TempDir dir_;
    RecordingRig rig_;
    Context ctx_;
    DriverManager manager_{rig_.options(dir_.path())};
    std::atomic<int> clocks_{0};
};

TEST_F(Input, TwoHundredBytesKeepTheirOrderThrough128ByteReads) {
    std::vector<uint8_t> bytes(200);
    for (int i = 0; i < 200; ++i) bytes[i] = static_cast<uint8_t>(i);
    arrive(bytes);

    EXPECT_EQ(drain(), bytes);
    std::vector<int> sizes, counts;
    for (const auto& c : rig_.last()->calls(DRV_READ)) {
        sizes.push_back(c.arg1);
        counts.push_back(c.arg2);
        EXPECT_EQ(c.port_mask, 0x02);
    }
    EXPECT_EQ(sizes, (std::vector<int>{128, 128}));
    EXPECT_EQ(counts, (std::vector<int>{128, 72}));
}

TEST_F(Input, MidiClockIsNeverStoredAndCountsOnlyOnTheExternalClockWhilePlaying) {
    struct Case {
        int16_t playing, clock_source;
        int counted;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 3}};
    for (const Case& c : cases) {
        ctx_.rt.playing = c.playing;
        ctx_.settings.clock_source = c.clock_source;
        publish_input_settings(ctx_, ctx_.rt);  // the foreground's copy, as at each poll
        clocks_ = 0;
        arrive({0xF8, 0x99, 0xF8, 36, 100, 0xF8});
        EXPECT_EQ(drain(), (std::vector<uint8_t>{0x99, 36, 100}))
            << "playing " << c.playing << ", clock source " << c.clock_source;
        EXPECT_EQ(clocks_, c.counted)
            << "playing " << c.playing << ", clock source " << c.clock_source;
    }
}

// Under a tempo source with a grid of its own the internal clock thread
// counts; a document that asks for the MIDI clock must not make the input
// thread count the incoming clock on top of it, nor wait for it after Start.
TEST_F(Input, UnderAFollowedTempoSourceTheMidiClockNeverCounts) {
    struct Case {
        ClockSync synced;
        ClockSource seen;
        int counted;
    };
    const Case cases[] = {{ClockSync::none, ClockSource::midi, 3},
                          {ClockSync::link, ClockSource::link, 0},
                          {ClockSync::jack, ClockSource::jack_transport, 0}};
    ctx_.settings.clock_source = 1;
    ctx_.mctrl.receive_start_stop = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("synced " + std::to_string(static_cast<int>(c.synced)));
        publish_input_settings(ctx_, ctx_.rt, c.synced);
        EXPECT_EQ(ctx_.rt.clock_source.load(), c.seen);
        ctx_.rt.playing = 0;
        ctx_.rt.start_waiting = false;
        arrive({0xFA});
        EXPECT_EQ(ctx_.rt.start_waiting.load(), c.synced == ClockSync::none);
        ctx_.rt.playing = 1;
        clocks_ = 0;
        arrive({0xF8, 0xF8, 0xF8});
        EXPECT_EQ(clocks_, c.counted);
        drain();
    }
}

TEST_F(Input, AFullRingDropsTheNewestBytesAndKeepsTheOrderAfterwards) {
    std::vector<uint8_t> bytes(1100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 0x80);
    arrive(bytes);
    EXPECT_EQ(raw_data_waiting(ctx_.rt), kRawRingSize - 1);
    EXPECT_EQ(manager_.dropped_input_bytes(), 1100u - (kRawRingSize - 1));
    EXPECT_EQ(drain(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + kRawRingSize - 1));

    // The indices now sit near the end of the ring: later input wraps round it.
    std::vector<uint8_t> more(600);
    for (std::size_t i = 0; i < more.size(); ++i) more[i] = static_cast<uint8_t>(0x7F - i % 0x80);
    arrive(more);
    EXPECT_EQ(drain(), more);
    EXPECT_EQ(manager_.dropped_input_bytes(), 1100u - (kRawRingSize - 1));
}

TEST_F(Input, InputOffStopsTheBytesAndAnnounceInputBringsThemBack) {
    auto* backend = dynamic_cast<RecordingBackend*>(manager_.backend(1));
    ASSERT_NE(backend, nullptr);
    manager_.drv_input_off(1, NO_IRQ, ctx_.mctrl.input_ports);
    backend->deliver_input({0x90, 60, 100});
    EXPECT_EQ(raw_data_waiting(ctx_.rt), 0);
    announce_input(ctx_, manager_);
    backend->deliver_input({0x90, 60, 100});
    EXPECT_EQ(drain(), (std::vector<uint8_t>{0x90, 60, 100}));
}

}  // namespace
}  // namespace kadenzo
