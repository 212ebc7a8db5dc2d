// Mute and solo, and the clamped output values of a note.
#include "model/note_output.h"

#include <gtest/gtest.h>

namespace kadenzo {
namespace {

TEST(LineAudible, SoloWinsOverMuteAndSilencesOtherLines) {
    struct Case {
        int solo_line;
        int muted;
        bool audible;
    };
    const Case cases[] = {
        {-1, 0, true},   // plain line
        {-1, 1, false},  // muted
        {3, 1, true},    // the solo line sounds even when muted
        {5, 0, false},   // another line is soloed
    };
    for (const Case& c : cases) {
        Pattern pattern;
        pattern.solo_line = static_cast<int16_t>(c.solo_line);
        pattern.lines[3].muted = static_cast<uint8_t>(c.muted);
        EXPECT_EQ(line_audible(pattern, 3), c.audible) << "solo " << c.solo_line << " muted " << c.muted;
    }
}

TEST(NoteOutput, ClampsKeyAndVelocityBothWays) {
    struct Case {
        int key;
        int transpose;
        int loudness;
        int offset;
        int want_key;
        int want_velocity;
    };
    const Case cases[] = {
        {60, 0, 4, 0, 60, 71},       // plain: table entry 127 - 14 x 4
        {60, 0, 0, 20, 60, 127},     // 127 + 20 clamped down
        {60, 0, 9, -5, 60, 0},       // 1 - 5 clamped up
        {120, 12, 2, 0, 127, 99},    // key clamped down
        {53, -60, 2, 0, 0, 99},      // key clamped up
        {72, -127, 5, -127, 0, 0},
    };
    Settings settings;
    for (const Case& c : cases) {
        Pattern pattern;
        pattern.lines[2].key = static_cast<int8_t>(c.key);
        pattern.lines[2].channel = 9;
        pattern.lines[2].port_mask = 0x0006;
        pattern.key_transpose = static_cast<int16_t>(c.transpose);
        pattern.loudness_offset = static_cast<int16_t>(c.offset);
        const NoteOutput out = note_output(settings, pattern, 2, c.loudness);
        EXPECT_EQ(out.key, c.want_key) << "key " << c.key << " transpose " << c.transpose;
        EXPECT_EQ(out.velocity, c.want_velocity) << "loudness " << c.loudness << " offset " << c.offset;
        EXPECT_EQ(out.status, 0x99);
        EXPECT_EQ(out.ports, 0x0006);
    }
}

TEST(NoteOutput, FollowsTheEditedLoudnessTable) {
    Settings settings;
    settings.loudness_table[3] = 100;
    Pattern pattern;
    pattern.loudness_offset = 10;
    EXPECT_EQ(note_output(settings, pattern, 0, 3).velocity, 110);
}

}  // namespace
}  // namespace kadenzo
