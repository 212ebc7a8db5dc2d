// The arithmetic of following a tempo source: grids, downbeats, the count
// timeline placed on a grid, and JACK positions read as grids.
#include "engine/sync_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kadenzo {
namespace {

TEST(SyncMath, TimelineLandsEveryBeatOnTheGrid) {
    struct Row {
        double tempo;
        int ppqn;
        double anchor_beat;
        uint64_t anchor_count;
    };
    const Row rows[] = {{120.0, 120, 4.0, 1}, {100.0, 96, 8.0, 3}, {123.45, 480, 12.0, 11},
                        {20.0, 24, 0.0, 1},   {999.0, 960, 4.0, 150}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tempo);
        const BeatPoint point{r.tempo, 1.75, 7'000'000'000};
        const CountTimeline line = grid_timeline(point, r.anchor_beat, r.anchor_count, r.ppqn);
        // The anchor and a thousand beats later, within a microsecond: no drift.
        for (uint64_t beats : {0, 1, 7, 1000}) {
            const uint64_t count = r.anchor_count + beats * r.ppqn;
            const int64_t want = beat_time_ns(point, r.anchor_beat + static_cast<double>(beats));
            EXPECT_NEAR(count_time_ns(line, count), want, 1000) << beats;
            EXPECT_NEAR(timeline_beat(line, r.anchor_beat, r.anchor_count, r.ppqn, want),
                        r.anchor_beat + static_cast<double>(beats), 1e-6);
        }
    }
}

TEST(SyncMath, NextDownbeat) {
    struct Row {
        double beat, quantum, grace, want;
    };
    const Row rows[] = {
        {0.0, 4, 0, 0},     {0.1, 4, 0, 4},    {0.1, 4, 0.2, 0},  {-0.5, 4, 0, 0},  {-4.5, 4, 0, -4},
        {7.9, 4, 0, 8},     {8.0, 4, 0, 8},    {3.0, 3, 0, 3},    {3.2, 3, 0.1, 6}, {5.5, 2.5, 0, 7.5},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(next_downbeat(r.beat, r.quantum, r.grace), r.want) << r.beat;
}

TEST(SyncMath, GridTimeAndBeatAreInverse) {
    const BeatPoint point{90.0, 10.0, 1'000'000'000};
    EXPECT_EQ(beat_time_ns(point, 10.0), 1'000'000'000);
    EXPECT_EQ(beat_time_ns(point, 11.5), 2'000'000'000);  // 1.5 beats at 90 BPM: one second
    EXPECT_DOUBLE_EQ(beat_at_ns(point, 2'000'000'000), 11.5);
    EXPECT_DOUBLE_EQ(beat_at_ns(point, 0), 8.5);
}

TEST(SyncMath, TimelineDiffersByPlaceOrPace) {
    const BeatPoint point{120.0, 0.0, 0};
    const CountTimeline a = grid_timeline(point, 4.0, 5, 120);
    struct Row {
        const char* what;
        BeatPoint other;
        bool differs;
    };
    const Row rows[] = {
        {"the same grid", point, false},
        {"40 us later", {120.0, 0.0, 40'000}, false},
        {"60 us earlier", {120.0, 0.0, -60'000}, true},
        {"another tempo", {120.01, 0.0, 0}, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(timeline_differs(a, grid_timeline(r.other, 4.0, 5, 120), 5000, 50'000), r.differs) << r.what;
}

// A follower a few milliseconds off the grid, taking a slewed timeline at
// every look (each 20 ms), never jumps, never counts more than the allowed
// rate away from the grid's pace, and is on the grid within a microsecond
// after a few horizons; an error larger than the rate can work off in one
// look is worked off at that rate.
TEST(SyncMath, SlewedTimelineWorksOffAPhaseErrorWithoutAJump) {
    constexpr int kPpqn = 480;
    constexpr int64_t kHorizon = 250'000'000;
    constexpr double kRate = 0.005;
    const BeatPoint grid{123.0, 0.0, 1'000'000'000};
    const CountTimeline target = grid_timeline(grid, 0.0, 1, kPpqn);
    const double period = static_cast<double>(target.period_num_ns) / static_cast<double>(target.period_den);
    for (const int64_t error_ns : {4'000'000, -3'000'000, 100'000, -20'000}) {
        SCOPED_TRACE(error_ns);
        CountTimeline line = target;
        line.t0_ns += error_ns;
        uint64_t count = 1;
        const auto per_look = static_cast<uint64_t>(20e6 / period);
        for (int look = 0; look < 150; ++look) {  // three seconds
            const CountTimeline next = slewed_timeline(line, target, count, kHorizon, kRate);
            EXPECT_EQ(count_time_ns(next, count), count_time_ns(line, count));  // no jump
            const double pace = static_cast<double>(next.period_num_ns) / static_cast<double>(next.period_den);
            EXPECT_LE(std::fabs(pace / period - 1.0), kRate + 1e-6);
            if (look == 0 && std::abs(error_ns) > 2'000'000) {
                EXPECT_NEAR(std::fabs(pace / period - 1.0), kRate, 1e-6);  // the most it may
            }
            // The error only shrinks, and never changes sign (no overshoot).
            const int64_t before = count_time_ns(line, count) - count_time_ns(target, count);
            const int64_t after = count_time_ns(next, count + per_look) - count_time_ns(target, count + per_look);
            EXPECT_LE(std::abs(after), std::abs(before) + 1);
            EXPECT_GE(after * (before >= 0 ? 1 : -1), -1);
            line = next;
            count += per_look;
        }
        EXPECT_NEAR(count_time_ns(line, count), count_time_ns(target, count), 1000);
    }
}

TEST(SyncMath, TransportPositionsAsGrids) {
    struct Row {
        const char* what;
        drivers::TransportPosition position;
        double own_bpm;
        double beat, tempo;
    };
    drivers::TransportPosition bbt;
    bbt.bbt_valid = true, bbt.bar = 3, bbt.beat = 2, bbt.tick = 960, bbt.ticks_per_beat = 1920;
    bbt.beats_per_bar = 4, bbt.bpm = 140;
    drivers::TransportPosition frames;
    frames.frame = 96000, frames.frame_rate = 48000;
    drivers::TransportPosition waltz = bbt;
    waltz.beats_per_bar = 3, waltz.bar = 1, waltz.beat = 3, waltz.tick = 0;
    const Row rows[] = {
        {"bar 3, beat 2 and a half", bbt, 60, 9.5, 140},
        {"frames at Kadenzo's tempo", frames, 120, 4.0, 120},
        {"bar 1 beat 3 of three", waltz, 60, 2.0, 140},
    };
    for (const Row& r : rows) {
        const BeatPoint p = transport_grid(r.position, r.own_bpm);
        EXPECT_DOUBLE_EQ(p.beat, r.beat) << r.what;
        EXPECT_DOUBLE_EQ(p.tempo_bpm, r.tempo) << r.what;
    }
}

// What Kadenzo gives as timebase master reads back as the beats it came from.
TEST(SyncMath, TimebaseMasterPositionsReadBack) {
    for (double beats : {0.0, 3.99, 4.0, 9.5, 123.25}) {
        for (double per_bar : {4.0, 3.0, 7.0}) {
            const drivers::TransportPosition p = drivers::transport_bbt(beats, 133.0, per_bar, 1920.0);
            EXPECT_NEAR(transport_grid(p, 60.0).beat, beats, 1.0 / 1920) << beats << " in " << per_bar;
            EXPECT_GE(p.beat, 1);
            EXPECT_LE(p.beat, per_bar);
        }
    }
}

}  // namespace
}  // namespace kadenzo
