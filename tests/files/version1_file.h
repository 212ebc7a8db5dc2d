// A version-1 document built byte by byte: the 112-byte header, 25 blocks of
// 52 + 2 + 340 bytes and their notes, and the score. Pattern 1 "V1 Beat" has
// three notes, pattern 25 "Last" one; 25 marks an empty measure.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files_test_util.h"

namespace kadenzo::test {

// A block: name, meter, transpose, loudness offset, tempo scale, 8 division
// lengths, note count, 20 lines of 17 bytes, the notes.
inline void v1_block(Bytes& b, const char* name, int beats, int divisions,
              const std::vector<std::array<int, 4>>& notes) {
    b.text(name, 24).w(beats).w(divisions).w(3).w(-4).f32(2.0f);
    for (int i = 0; i < 8; ++i) b.w(100 + i);
    b.w(static_cast<int>(notes.size()));
    for (int i = 0; i < kLineCount; ++i)
        b.text(("Old " + std::to_string(i)).c_str(), 12).b(9).b(40 + i).b(64).b(i).b(i % 10);
    for (const auto& n : notes) b.b(n[0]).b(n[1]).b(n[2]).b(n[3]);
}

inline std::vector<uint8_t> v1_document(int stored_timebase, int stored_tempo) {
    Bytes b;
    b.w(0x4E85).w(2).w(1).w(2).w(1).w(0).w(5);  // current, start at, line info, range, follow, loudness
    for (int i = 0; i < 10; ++i) b.w(100 - i);   // loudness table
    b.words(10, 3).words(10, 4);                  // loudness patterns and colours
    b.w(stored_timebase).w(stored_tempo).w(1).w(0);
    b.words(5, 1).words(5, 2).words(5, 40);       // external control
    v1_block(b, "V1 Beat", 4, 4, {{0, 0, 2, 1}, {3, 0, 1, 2}, {1, 4, 4, 9}});
    for (int p = 1; p < 24; ++p) v1_block(b, ("Old pattern " + std::to_string(p)).c_str(), 4, 4, {});
    v1_block(b, "Last", 2, 3, {{19, 5, 1, 0}});
    b.w(30).w(4).w(2);                            // measure count, first measure, interval
    b.w(0).w(25).w(24).words(1997, 25);           // 25 = empty in a version-1 score
    return b.v;
}

}  // namespace kadenzo::test
