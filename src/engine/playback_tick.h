// The playback tick: plays one division of the playing pattern (note offs
// that fall due, note ons, auto fill, the metronome click), schedules the
// next division with the clock engine, and moves on to the next division,
// measure or queued pattern.
#pragma once

namespace kadenzo {

struct Playback;

// The producer's step, run with pb.producer_mutex held (run_tick), when
// tick_pending is raised and for the first division of a playback. It reads
// the latest published snapshot of the document and the producer's own play
// position (pb.cursor), never the page loop's. Every send of the division
// carries the division's ideal time: its starting count's time on the
// internal clock, now on the external one. Divisions of 0 ticks are played
// in the same step as the division that follows them, at its time; a beat
// of no ticks at all gives each of its divisions one count.
void playback_tick(Playback& pb);

}  // namespace kadenzo
