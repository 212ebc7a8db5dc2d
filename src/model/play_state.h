// The play position kept by the playback tick, transport and the pages (its
// parts the real-time threads read are in RealtimeShared), the
// playback options kept in the document, and the metronome settings.
#pragma once

#include <array>
#include <cstdint>

#include "model/document.h"

namespace kadenzo {

// play_display bits, read and cleared by the pages when they redraw.
inline constexpr int16_t kDisplayScrollScore = 1;   // move the score view
inline constexpr int16_t kDisplayPosition = 2;      // ball or marker moved
inline constexpr int16_t kDisplayQueued = 4;        // a pattern is queued
inline constexpr int16_t kDisplayTakeOver = 8;      // the queued pattern took over

// The metronome's click: none, one due at the division the tick plays, or
// one sounding until metronome_off_division.
enum class MetronomeState : int16_t { idle = 0, click_due = 1, sounding = 2 };

// When a pattern queued on the pattern page takes over: at the end of the
// measure, at the next beat or at the next division. The values are the
// ones the document stores, in the order of the Options menu's entries.
enum class StartPlayAt : int16_t { measure = 0, beat = 1, division = 2 };

// What the score page plays: all the score, from the first measure in view
// to the end, just the measures in view, or the section. The values are the
// ones the document stores, in the order of the Options menu's entries;
// `once` is never stored: a pattern played once (play_pattern_once) plays
// under it and ends at its last division.
enum class PlayRange : int16_t { once = -1, all = 0, from_viewed = 1, viewed = 2, section = 3 };

struct PlayState {
    int16_t stop_request = 0;
    int16_t play_pattern = 0;     // -1 = the playback ends at the next tick
    int16_t division = 0;         // division the next tick plays
    int16_t line_cursor = 0;
    NoteRef note_cursor = kNoNote;  // next note of play_pattern not yet played
    int16_t notes_done = 0;       // notes of play_pattern consumed in this pass
    int16_t current_measure = 0;
    int16_t range_start = 0;
    int16_t range_end = 31;
    int16_t play_display = 0;
    int16_t queued_pattern = -1;
    int16_t display_first_measure = 0;
    int16_t display_division = 0;
    MetronomeState metronome_state = MetronomeState::idle;
    uint8_t metronome_off_division = 0xFF;

    // Per line, the note now sounding.
    std::array<int16_t, kLineCount> off_due{};      // -1 = nothing sounding
    std::array<int16_t, kLineCount> off_channel{};
    std::array<int16_t, kLineCount> off_key{};
    std::array<int16_t, kLineCount> off_ports{};
    std::array<int16_t, kLineCount> off_modulus{};

    PlayState() { off_due.fill(-1); }
};

// Playback options kept in the document.
struct PlaySettings {
    // As the document stores them; read and set through start_at() and range().
    int16_t start_play_at = 0;     // a StartPlayAt
    int16_t play_range_mode = 0;   // a PlayRange
    int16_t section_start = 0;
    int16_t section_end = 31;
    int16_t loop_play = 0;
    int16_t follow_play = 1;
    int16_t program_sets_enabled = 0;

    StartPlayAt start_at() const { return static_cast<StartPlayAt>(start_play_at); }
    void set_start_at(StartPlayAt at) { start_play_at = static_cast<int16_t>(at); }
    PlayRange range() const { return static_cast<PlayRange>(play_range_mode); }
    void set_range(PlayRange range) { play_range_mode = static_cast<int16_t>(range); }

    bool operator==(const PlaySettings&) const = default;
};

struct MetronomeSettings {
    uint8_t metronome_on = 0;
    uint16_t metronome_ports = 1;
    uint8_t metronome_channel = 0;
    uint8_t metronome_key = 60;
    uint8_t metronome_velocity = 64;

    bool operator==(const MetronomeSettings&) const = default;
};

}  // namespace kadenzo
