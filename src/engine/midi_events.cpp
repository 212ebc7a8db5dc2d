// What parsed MIDI events do: real-time recording of note ons into the
// pattern on screen, or external control of play, pattern and tempo.
#include <cstdlib>

#include "model/context.h"
#include "engine/midi_input.h"
#include "engine/playback.h"
#include "engine/transport.h"

namespace kadenzo {

namespace {

enum ControlFunction { kPlay = 0, kPatternSelect = 1, kIncrement = 2, kDecrement = 3, kTempo = 4 };
enum ControlType { kKey = 0, kSwitch = 1, kController = 2, kProgram = 3 };

bool is_note_on(const MidiEvent& e) { return (e[0] & 0xF0) == 0x90 && e[2] > 0; }

// The first line of pattern p listening to this channel and key, or -1.
int line_for(const Pattern& pattern, int channel, int key) {
    for (int i = 0; i < kLineCount; ++i) {
        const PatternLine& l = pattern.lines[i];
        if (l.channel == channel && l.key == key) return i;
    }
    return -1;
}

void record_event(Playback& pb, const MidiEvent& e, int p, int division) {
    Context& ctx = pb.ctx;
    if (!is_note_on(e)) return;
    const Pattern& pattern = ctx.patterns[p];
    const int line = line_for(pattern, e[0] & 0x0F, e[1]);
    // A division past this pattern's measure (another pattern plays) is no cell.
    if (line < 0 || division < 0 || division >= pattern.measure_divisions()) return;
    if (find_note_at(ctx, p, line, division) != -1) return;
    const int loudness = loudness_for_velocity(ctx.settings, e[2]);
    if (!insert_note(ctx, p, line, division, 1, loudness, true)) return;
    if (p == ctx.settings.current_pattern && pb.view.draw_note) pb.view.draw_note(line, division, 1, loudness);
}

// Recording: every event at the division that was nearest when it arrived.
void record_events(Playback& pb) {
    Context& ctx = pb.ctx;
    const int p = ctx.settings.current_pattern;
    MidiEvent e{};
    for (int16_t division = 0; xevent_pop(ctx.mctrl, e, &division);) {
        // A full store stops playback; what is left waits for no one.
        if (ctx.rt.playing != 0 && p >= 0 && p < kPatternCount) record_event(pb, e, p, division);
    }
}

bool matches(const MidiControl& m, int function, int type, int channel, int number) {
    return m.control_type[function] == type && m.control_channel[function] == channel &&
           m.control_number[function] == number;
}

// Pattern Select: the number is the first of 50 consecutive keys or programs.
int selected_pattern(const MidiControl& m, int type, int channel, int value) {
    if (m.control_type[kPatternSelect] != type || m.control_channel[kPatternSelect] != channel) return -1;
    const int p = value - m.control_number[kPatternSelect];
    return p >= 0 && p < kPatternCount ? p : -1;
}

// Increment, Decrement and Pattern Select act on the pattern page only.
void step_pattern(Playback& pb, int step) {
    const int current = pb.ctx.settings.current_pattern;
    transport(pb, TransportCommand::pick_pattern, (current + step + kPatternCount) % kPatternCount);
}

// A key (note on) or a program change (counted from 1) of type `type`.
void control_by_number(Playback& pb, int type, int channel, int number) {
    const MidiControl& m = pb.ctx.mctrl;
    if (matches(m, kPlay, type, channel, number)) return transport(pb, TransportCommand::play_stop);
    if (pb.ctx.settings.current_page != PageId::pattern) return;
    const int p = selected_pattern(m, type, channel, number);
    if (p != -1) return transport(pb, TransportCommand::pick_pattern, p);
    if (matches(m, kIncrement, type, channel, number)) return step_pattern(pb, 1);
    if (matches(m, kDecrement, type, channel, number)) return step_pattern(pb, -1);
}

void control_change(Playback& pb, int channel, int controller, int value) {
    const Context& ctx = pb.ctx;
    const MidiControl& m = ctx.mctrl;
    if (controller < 32) {
        if (!ctx.settings.internal_clock() || m.control_channel[kTempo] != channel ||
            m.control_number[kTempo] != controller)
            return;
        const int tempo = tempo_from_controller(ctx.settings, value);
        // The controller sets the tempo on the pattern and score pages only.
        if (ctx.settings.current_page == PageId::pattern || ctx.settings.current_page == PageId::score)
            transport(pb, TransportCommand::tempo, tempo);
        return;
    }
    if (controller < 64 || controller >= 96 || value == 0) return;
    if (matches(m, kPlay, kSwitch, channel, controller)) return transport(pb, TransportCommand::play_stop);
    if (ctx.settings.current_page != PageId::pattern) return;
    if (matches(m, kIncrement, kSwitch, channel, controller)) return step_pattern(pb, 1);
    if (matches(m, kDecrement, kSwitch, channel, controller)) return step_pattern(pb, -1);
}

void control_event(Playback& pb, const MidiEvent& e) {
    const int channel = e[0] & 0x0F;
    switch (e[0] & 0xF0) {
    case 0x90:
        if (e[2] > 0) control_by_number(pb, kKey, channel, e[1]);
        break;
    case 0xB0:
        control_change(pb, channel, e[1], e[2]);
        break;
    case 0xC0:
        control_by_number(pb, kProgram, channel, e[1] + 1);
        break;
    default:
        break;
    }
}

}  // namespace

int loudness_for_velocity(const Settings& settings, int velocity) {
    int best = 0;
    for (int i = 1; i < kLoudnessSteps; ++i) {
        if (std::abs(settings.loudness_table[i] - velocity) < std::abs(settings.loudness_table[best] - velocity))
            best = i;
    }
    return best;
}

void midi_events(Playback& pb) {
    Context& ctx = pb.ctx;
    if (ctx.mctrl.recording_enabled && ctx.settings.current_page == PageId::pattern && ctx.rt.playing != 0)
        return record_events(pb);
    if (ctx.mctrl.external_control_enabled) {
        for (MidiEvent e; xevent_pop(ctx.mctrl, e);) control_event(pb, e);
        return;
    }
    for (MidiEvent e; xevent_pop(ctx.mctrl, e);) {
    }
}

}  // namespace kadenzo
