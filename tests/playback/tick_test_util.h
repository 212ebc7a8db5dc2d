// A playback on a recording driver, counted by hand: the fixture loads the
// driver through the manager, starts playback through transport and moves
// from division to division by calling clock_interrupt for every count, as
// the timer thread would, then polling as a page loop would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "manager_test_util.h"
#include "engine/interface_setup.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace kadenzo {

// One accepted send as the driver received it.
struct Sent {
    std::vector<uint8_t> bytes;
    uint16_t ports = 0;
    int64_t due_ns = 0;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
    os << "{";
    for (uint8_t b : s.bytes) os << std::hex << int(b) << " ";
    return os << "ports " << s.ports << std::dec << " due " << s.due_ns << "}";
}

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        put_driver(dir_.path() / "kadenzo.sed", {.id = 1, .outputs = 8, .inputs = 1});
        ctx = std::make_unique<Context>();
        ctx->lcg.seed(1234);
        PlaybackOptions options{rig_.options(dir_.path()), hand_clock_};
        pb = std::make_unique<Playback>(*ctx, std::move(options));
        install_playback(*pb);
        load_interface(*ctx, pb->manager);
        ASSERT_EQ(ctx->drv.driver_ready, 1);
        // Every line of every pattern on its own key of channel 10, port 1.
        for (Pattern& p : ctx->patterns)
            for (int i = 0; i < kLineCount; ++i) {
                p.lines[i].channel = 9;
                p.lines[i].key = static_cast<int8_t>(36 + i);
            }
        seen_ = rig_.last()->calls().size();
    }
    void TearDown() override { pb.reset(); }

    void add_note(int p, int line, int start, int length, int loudness = 0) {
        ASSERT_TRUE(insert_note(*ctx, p, line, start, length, loudness, false));
    }
    void set_meter(int p, int beats, int divisions) {
        ctx->patterns[p].beats_per_measure = static_cast<int16_t>(beats);
        ctx->patterns[p].divisions_per_beat = static_cast<int16_t>(divisions);
        recompute_division_ticks(ctx->settings, ctx->patterns[p]);
    }

    // Accepted sends the driver received since the last call.
    std::vector<Sent> take_sent() {
        const auto calls = rig_.last()->calls();
        std::vector<Sent> out;
        for (std::size_t i = seen_; i < calls.size(); ++i) {
            const auto& c = calls[i];
            if (c.result == 1 && (c.code == drivers::DRV_SEND_BYTE || c.code == drivers::DRV_SEND_2 ||
                                  c.code == drivers::DRV_SEND_3))
                out.push_back({c.bytes, c.port_mask, c.due_ns});
        }
        seen_ = calls.size();
        return out;
    }
    // Only the note messages (0x9n) of a list of sends.
    static std::vector<std::vector<uint8_t>> notes_of(const std::vector<Sent>& sent) {
        std::vector<std::vector<uint8_t>> out;
        for (const Sent& s : sent)
            if (s.bytes.size() == 3 && (s.bytes[0] & 0xF0) == 0x90) out.push_back(s.bytes);
        return out;
    }

    // One internal clock count at its ideal time, then the page loop's poll.
    bool count() {
        ClockEngine& e = pb->engine;
        const uint32_t next = e.counters.clock_count + 1;
        const bool raised = clock_interrupt(e, clock_count_time_ns(e, next));
        poll_playback(*pb);
        return raised;
    }
    // Counts until the next division has been played.
    void next_division() {
        for (int n = 0; n < 100000; ++n)
            if (count()) return;
        FAIL() << "no division became due";
    }
    // Starts the pattern page's playback of `p`; the sends of division 0.
    std::vector<Sent> start_pattern(int p) {
        ctx->settings.current_page = 0;
        ctx->settings.current_pattern = static_cast<int16_t>(p);
        transport(*pb, TransportCommand::play_stop);
        return take_sent();
    }
    // The sends of each of the next n divisions.
    std::vector<std::vector<Sent>> play_divisions(int n) {
        std::vector<std::vector<Sent>> out;
        for (int i = 0; i < n; ++i) {
            next_division();
            out.push_back(take_sent());
        }
        return out;
    }
    drivers::RecordingBackend& backend() {
        return *dynamic_cast<drivers::RecordingBackend*>(pb->manager.backend(1));
    }

    TempDir dir_;
    RecordingRig rig_;
    std::unique_ptr<Context> ctx;
    std::unique_ptr<Playback> pb;
    std::size_t seen_ = 0;
    bool hand_clock_ = true;  // false: the real timer thread counts
};

inline std::vector<uint8_t> on(int channel, int key, int velocity) {
    return {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)};
}
inline std::vector<uint8_t> off(int channel, int key) { return on(channel, key, 0); }

}  // namespace kadenzo
