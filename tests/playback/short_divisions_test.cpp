// Divisions of 0 or 1 clock tick, counted by hand with the machine's clock
// at each count's ideal time, as the timer thread counts: a beat whose
// divisions all last 0 ticks starts and gives each division a count, and a
// division of 0 ticks sounds with the next one, every note on before its
// note off.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tick_test_util.h"

namespace kadenzo {
namespace {

using Notes = std::vector<std::vector<uint8_t>>;

// Ends the test program with a message when its scope is not left within a
// minute: a playback that never comes back fails the run instead of
// stalling it.
class HangWatch {
public:
    explicit HangWatch(const char* what)
        : watch_([this, what] {
              std::unique_lock lock(mutex_);
              if (!left_signal_.wait_for(lock, std::chrono::minutes(1), [this] { return left_; })) {
                  std::fprintf(stderr, "%s never came back\n", what);
                  std::abort();
              }
          }) {}
    ~HangWatch() {
        {
            std::lock_guard lock(mutex_);
            left_ = true;
        }
        left_signal_.notify_one();
        watch_.join();
    }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable left_signal_;
    bool left_ = false;
    std::thread watch_;
};

class ShortDivisions : public PlaybackTest {
protected:
    // One beat of `divisions` at 24 PPQN and tempo 60, one note a division
    // (division d on line d, key 36 + d); the division ticks it gets.
    std::vector<int> one_beat(int divisions, float tempo_scale) {
        ctx->settings.timebase_index = 0;
        ctx->settings.tempo = 60;
        ctx->patterns[0].tempo_scale = tempo_scale;
        set_meter(0, 1, divisions);
        for (int d = 0; d < divisions; ++d) add_note(0, d, d, 1);
        const auto& ticks = ctx->patterns[0].division_ticks;
        return std::vector<int>(ticks.begin(), ticks.begin() + divisions);
    }
    // One count as the timer thread gives it: the machine's clock stands at
    // the count's ideal time when the count comes; then the page loop polls.
    void count_in_time() {
        ClockEngine& e = pb->engine;
        rig_.now_ns = clock_count_time_ns(e, e.counters.clock_count + 1);
        clock_interrupt(e, rig_.now_ns);
        poll_playback(*pb);
    }
    int64_t time_of(uint32_t count) const { return clock_count_time_ns(pb->engine, count); }
};

// The tempo scale 99.999 leaves less than a tick a beat at 24 PPQN.
TEST_F(ShortDivisions, ABeatOfNoTicksStartsAndGivesEachDivisionACount) {
    ASSERT_EQ(one_beat(4, 99.999f), (std::vector<int>{0, 0, 0, 0}));
    std::vector<Sent> first;
    {
        HangWatch watch("the start of a playback of divisions of 0 ticks");
        first = start_pattern(0);
    }
    ASSERT_EQ(first, (std::vector<Sent>{{on(9, 36, 127), 0x0001, time_of(0)}}));
    for (uint32_t n = 1; n <= 6; ++n) {
        count_in_time();
        // Line by line: the line before's note off, this line's note on.
        const int line = static_cast<int>(n % 4), before = static_cast<int>((n + 3) % 4);
        const Sent note_off{off(9, 36 + before), 0x0001, time_of(n)}, note_on{on(9, 36 + line, 127), 0x0001, time_of(n)};
        EXPECT_EQ(take_sent(), before < line ? (std::vector<Sent>{note_off, note_on})
                                             : (std::vector<Sent>{note_on, note_off}))
            << "count " << n;
        EXPECT_EQ(ctx->play.division, (line + 1) % 4) << "count " << n;
    }
    transport(*pb, TransportCommand::play_stop);
    EXPECT_EQ(ctx->rt.playing, 0);
}

// Two beats of [0,1,1,1,0,1,1,1]: a division of 0 ticks starts at the count
// of the division after it, and is played with it.
TEST_F(ShortDivisions, EveryNoteOfDivisionsOfNoneOrOneTickIsSentBeforeItsNoteOff) {
    ASSERT_EQ(one_beat(8, 4.0f), (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1}));
    std::vector<Sent> sent = start_pattern(0);
    for (int n = 1; n <= 11; ++n) {  // the counts of two beats of 6
        count_in_time();
        for (const Sent& s : take_sent()) sent.push_back(s);
    }
    transport(*pb, TransportCommand::play_stop);
    for (const Sent& s : take_sent()) sent.push_back(s);

    const uint32_t starts[8] = {0, 0, 1, 2, 3, 3, 4, 5};  // each division's count in its beat
    std::vector<int> keys_on;
    std::array<bool, 128> sounding{};
    for (const Sent& s : sent) {
        if (s.bytes.size() != 3 || (s.bytes[0] & 0xF0) != 0x90) continue;
        const int key = s.bytes[1];
        if (s.bytes[2] == 0) {
            EXPECT_TRUE(sounding[key]) << "a note off of key " << key << " before its note on";
            sounding[key] = false;
            continue;
        }
        EXPECT_FALSE(sounding[key]) << "key " << key << " started twice";
        sounding[key] = true;
        const int division = key - 36;
        const uint32_t beat = static_cast<uint32_t>(keys_on.size() / 8);
        EXPECT_EQ(s.due_ns, time_of(6 * beat + starts[division])) << "division " << division;
        keys_on.push_back(key);
    }
    EXPECT_EQ(keys_on, (std::vector<int>{36, 37, 38, 39, 40, 41, 42, 43, 36, 37, 38, 39, 40, 41, 42, 43}));
    EXPECT_EQ(std::count(sounding.begin(), sounding.end(), true), 0) << "a note left sounding";
}

}  // namespace
}  // namespace kadenzo
