// Transport: the one entry through which the pages, their keys and MIDI
// input start and stop playback, pick the pattern to play and change the
// tempo; and the redraws that go with it (tempo control, play marker).
#pragma once

#include <cstdint>

namespace kadenzo {

struct Playback;
struct Settings;

// What transport is asked for. The pattern page has all three, the score
// page play/stop and tempo, the librarian tempo; on every other page a
// command does nothing. Play/stop needs a ready driver.
enum class TransportCommand {
    play_stop,     // starts the current page's playback, or stops it
    pick_pattern,  // value: the pattern (0..49) to show and play next
    tempo,         // value: the new tempo
};
void transport(Playback& pb, TransportCommand command, int value = 0);

// Stops a running playback as the current page's transport does (the
// Context's stop_playback hook); nothing while stopped.
void stop_playback(Playback& pb);

// The clock retimed for `tempo`, then the page's tempo control redrawn.
void apply_tempo(Playback& pb);

// Pixels of the tempo bar inside a control whose inner height is
// `inner_length`: (tempo - lowest) x inner / (highest - lowest) for the
// limits of the current timebase, truncated.
int tempo_bar_length(const Settings& settings, int inner_length);

// The tempo a click at height y on a tempo slider sets, the slider's inner
// bottom and top being `bottom` and `top`: lowest + (highest - lowest) x
// (y - bottom) / (top - bottom), truncated, then clamped to the limits of
// the current timebase.
int tempo_at_height(const Settings& settings, int y, int bottom, int top);

// The tempo a continuous controller value 0..127 gives: lowest + (highest -
// lowest) x value / 127, truncated.
int tempo_from_controller(const Settings& settings, int value);

// Erases the marker drawn last, draws the ball (pattern page) or the
// measure marker (score page) while playing, and clears bit 1 of play_display.
void draw_marker(Playback& pb);

}  // namespace kadenzo
