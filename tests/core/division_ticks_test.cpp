// Division lengths: straight lengths, beat length, swing and the rounding repair.
#include "model/division_ticks.h"

#include <gtest/gtest.h>

#include <vector>

#include "core_test_util.h"

namespace kadenzo {
namespace {

// One table row: PPQN, divisions per beat, tempo scale and swing percent go in, and the first
// `divisions` tick lengths are expected out; `what` names the row.
struct TicksCase {
    const char* what;
    int ppqn;
    int divisions;
    float tempo_scale;
    int swing_percent;
    std::vector<int> expected;
};

// Test names show what each case is about.
void PrintTo(const TicksCase& c, std::ostream* os) { *os << c.what; }

class DivisionTicks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(DivisionTicks, MatchesTheWorkedLengths) {
    const TicksCase& c = GetParam();
    Pattern pattern;
    pattern.divisions_per_beat = static_cast<int16_t>(c.divisions);
    pattern.tempo_scale = c.tempo_scale;
    pattern.division_ticks.fill(-7);  // entries past the divisions stay untouched
    compute_division_ticks(pattern, c.ppqn, c.swing_percent);
    std::vector<int> got(pattern.division_ticks.begin(), pattern.division_ticks.begin() + c.divisions);
    EXPECT_EQ(got, c.expected) << c.what;
    // The entry just past the last division must still hold -7, so compute_division_ticks writes
    // exactly `divisions` entries.
    EXPECT_EQ(pattern.division_ticks[c.divisions], -7) << c.what;
}

// Worked row: at 120 PPQN and 4 divisions a straight division is 30; swing 60 stretches the first
// half to 30 x 60 / 50 = 36 and shrinks the second to 24, keeping the beat at 120. Rows marked
// repaired show the lengths after they are brought back to the beat, 9 + 9 + 3 + 3 = 24.
INSTANTIATE_TEST_SUITE_P(
    Table, DivisionTicks,
    ::testing::Values(
        TicksCase{"swing 60 % at 120", 120, 4, 1.0f, 60, {36, 36, 24, 24}},
        TicksCase{"swing 70 % at 24, repaired", 24, 4, 1.0f, 70, {9, 9, 3, 3}},
        TicksCase{"tempo scale 2.0", 120, 4, 2.0f, 50, {15, 15, 15, 15}},
        TicksCase{"tempo scale 0.5", 120, 4, 0.5f, 50, {60, 60, 60, 60}},
        TicksCase{"one division, swing shrinks then repairs", 120, 1, 1.0f, 60, {120}},
        TicksCase{"uneven straight lengths keep a running sum", 24, 5, 1.0f, 50, {4, 5, 5, 5, 5}},
        TicksCase{"odd count: middle division shrinks, repair wraps", 120, 3, 1.0f, 70, {62, 29, 29}},
        TicksCase{"tempo scale 1.5", 120, 4, 1.5f, 50, {20, 20, 20, 20}},
        TicksCase{"inexact float scale truncates", 120, 4, 0.7f, 50, {42, 43, 43, 43}},
        TicksCase{"beat too long for a word saturates", 480, 1, 0.001f, 50, {32767}}));

TEST(DivisionTicksFromSettings, UseTheTimebaseAndTheSwingTable) {
    auto ctx = test::make_context();
    Pattern& pattern = ctx->patterns[7];
    EXPECT_EQ(pattern.division_ticks[0], 30);  // 120 PPQN, 4 divisions, straight

    ctx->settings.timebase_index = 0;  // 24 PPQN
    pattern.swing_index = 10;          // 70 %
    recompute_division_ticks(ctx->settings, pattern);
    EXPECT_EQ((std::vector<int>(pattern.division_ticks.begin(), pattern.division_ticks.begin() + 4)),
              (std::vector<int>{9, 9, 3, 3}));

    // The new timebase reaches every pattern: pattern 0, straight, gets 480 / 4 = 120 per
    // division.
    ctx->settings.timebase_index = 11;  // 480 PPQN, for every pattern
    recompute_all_division_ticks(*ctx);
    EXPECT_EQ(ctx->patterns[0].division_ticks[3], 120);
    EXPECT_EQ(pattern.division_ticks[0], 168);  // 120 x 70 / 50
}

}  // namespace
}  // namespace kadenzo
