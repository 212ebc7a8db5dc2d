// Setting a playback up and taking it down again: the steps transport's
// start and stop share with play_pattern_once, and play_pattern_once itself.
#pragma once

namespace kadenzo {

struct Playback;

// The play position at the start of pattern p (-1: an empty score measure,
// whose first tick ends the playback): division, cursor and note count 0,
// the measure's length, every line's note-off modulus.
void prepare_pattern(Playback& pb, int p);

// From the metronome on: playing, the clock counters, the program set, Start
// (and one clock byte on the internal clock) when asked, then the first
// division, on the timer or at once on the external clock. False when the
// clock could not start; the playback has then been taken down again.
bool begin_playback(Playback& pb);

// The common end of a playback: the clock stopped, Stop when asked, every
// counter and flag cleared, the note off of every sounding line and of the
// metronome click, the play position back at the start.
void end_playback(Playback& pb);

// After a tempo change: the clock's new pace (a running clock goes on from
// the count it is at).
void retime_playback(Playback& pb);

// Plays pattern p once from start to end and returns (auditions on the
// score page and the librarian). Nothing unless a driver is ready and no
// other playback runs.
void play_pattern_once(Playback& pb, int p);

}  // namespace kadenzo
