// One division of playback, in the order the sends must go out: the
// metronome, then per line the note off that falls due before the line's
// note on or fill note; then the next division is scheduled and the play
// position moves on.
#include "playback/playback_tick.h"

#include <algorithm>

#include "core/context.h"
#include "core/note_output.h"
#include "playback/playback.h"

namespace kadenzo {

namespace {


int beat_divisions(const Pattern& pattern) { return std::max<int>(1, pattern.divisions_per_beat); }

// The pattern of a score measure, -1 for an empty measure or one outside the score.
int measure_pattern(const Score& score, int measure) {
    if (measure < 0 || measure >= static_cast<int>(score.pat.size())) return -1;
    const int p = score.pat[measure];
    return p >= 0 && p < kPatternCount ? p : -1;
}

int64_t division_time(const Playback& pb) {
    if (pb.ctx.settings.clock_source == 1) return pb.manager.now_ns();
    return clock_count_time_ns(pb.engine, pb.engine.counters.step_base);
}

// Step 3: a due click starts, a sounding click ends one division later.
void metronome_click(Playback& pb) {
    PlayState& play = pb.ctx.play;
    const MetronomeSettings& m = pb.ctx.metronome;
    const auto status = static_cast<uint8_t>(0x90 | (m.metronome_channel & 0x0F));
    const auto low_division = static_cast<uint8_t>(play.division);
    if (play.metronome_state == 1) {
        // With one division per beat the next click is due before the last
        // one ended: end it first, so no click is left sounding.
        if (play.metronome_off_division != 0xFF) send_3(pb, status, m.metronome_key, 0, m.metronome_ports);
        play.metronome_state = 2;
        play.metronome_off_division = static_cast<uint8_t>(play.division + 1);
        send_3(pb, status, m.metronome_key, m.metronome_velocity, m.metronome_ports);
    } else if (play.metronome_state == 2 && low_division == play.metronome_off_division) {
        play.metronome_state = 0;
        play.metronome_off_division = 0xFF;
        send_3(pb, status, m.metronome_key, 0, m.metronome_ports);
    }
}

// Step 4: the bouncing ball of the pattern page.
void show_ball(Context& ctx, const Pattern& pattern) {
    PlayState& play = ctx.play;
    if (ctx.settings.current_page != PageId::pattern) return;
    const int mode = ctx.settings.ball_mode;
    if (mode == 2 || (mode == 1 && play.division % beat_divisions(pattern) == 0)) {
        play.play_display = static_cast<int16_t>((play.play_display & 0xC) + kDisplayPosition);
        play.display_division = play.division;
    }
}

void start_note(Playback& pb, const Pattern& pattern, int line, int loudness, int length) {
    PlayState& play = pb.ctx.play;
    const NoteOutput out = note_output(pb.ctx.settings, pattern, line, loudness);
    send_3(pb, static_cast<uint8_t>(out.status), static_cast<uint8_t>(out.key),
           static_cast<uint8_t>(out.velocity), out.ports);
    play.off_due[line] = static_cast<int16_t>(play.division + length);
    play.off_channel[line] = pattern.lines[line].channel;
    play.off_key[line] = static_cast<int16_t>(out.key);
    play.off_ports[line] = static_cast<int16_t>(out.ports);
    play.off_modulus[line] = play.pattern_length;
}

// The line's sounding note ends when its note off falls due now.
void end_due_note(Playback& pb, int line) {
    PlayState& play = pb.ctx.play;
    const int16_t due = play.off_due[line];
    const int modulus = play.off_modulus[line];
    if (due != -1 && (modulus > 0 ? due % modulus : due) == play.division) {
        send_3(pb, static_cast<uint8_t>(0x90 | (play.off_channel[line] & 0x0F)),
               static_cast<uint8_t>(play.off_key[line]), 0, static_cast<uint16_t>(play.off_ports[line]));
        play.off_due[line] = -1;
    }
}

// The line's note at this division, taken off the cursor; null when none.
// Sorted by start, then line: at most the note at the cursor is this line's.
const Note* take_line_note(Context& ctx, const Pattern& pattern, int line) {
    PlayState& play = ctx.play;
    if (play.notes_done >= pattern.note_count || play.note_cursor == kNoNote) return nullptr;
    const Note& n = ctx.store.pool[play.note_cursor];
    if (n.start > static_cast<int8_t>(play.division) || n.line != line) return nullptr;
    ++play.notes_done;
    play.note_cursor = n.next;
    return &n;
}

// Step 5 for one line.
void play_line(Playback& pb, const Pattern& pattern, int line) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    end_due_note(pb, line);
    const Note* note = take_line_note(ctx, pattern, line);
    if (!line_audible(pattern, line)) return;  // consumed silently, no fill drawn
    if (note) {
        start_note(pb, pattern, line, note->loudness, note->length);
        return;
    }
    const PatternLine& l = pattern.lines[line];
    if (ctx.settings.auto_fill_enabled == 0 || play.off_due[line] != -1 || l.fill_percent == 0) return;
    const int r = ctx.lcg.next() % 100 + 1;
    if (l.fill_percent >= r) start_note(pb, pattern, line, l.fill_loudness, 1);
}

// Step 9.5: the score view follows the play position.
void follow_position(Context& ctx) {
    PlayState& play = ctx.play;
    const int first = ctx.score.first_measure;
    const int measure = play.current_measure;
    int v = -1;
    if (measure >= first + kVisibleMeasures) v = first + kVisibleMeasures - 1;
    if (measure < first) v = measure;
    if (v == -1) return;
    v = std::max(0, std::min(v, ctx.score.measure_count - kVisibleMeasures));
    play.display_first_measure = static_cast<int16_t>(v);
    play.play_display = static_cast<int16_t>((play.play_display & kDisplayPosition) + kDisplayScrollScore);
}

// Step 9: the next measure of the score; false when the playback ends.
bool next_score_measure(Context& ctx) {
    PlayState& play = ctx.play;
    const PlaySettings& ps = ctx.play_settings;
    const int last = std::max(0, ctx.score.measure_count - 1);
    const int measure = ++play.current_measure;
    if (ps.loop_play && (measure > play.range_end || measure_pattern(ctx.score, measure) == -1)) {
        play.current_measure = static_cast<int16_t>(std::clamp<int>(play.range_start, 0, last));
    } else if (measure >= kMeasureSlots || measure_pattern(ctx.score, measure) == -1 ||
               ((ps.play_range_mode == 2 || ps.play_range_mode == 3) && measure > play.range_end)) {
        play.play_pattern = -1;
        return false;
    }
    // A loop back onto an empty first measure ends the playback at the next tick.
    play.play_pattern = static_cast<int16_t>(measure_pattern(ctx.score, play.current_measure));
    if (play.play_pattern == -1) return false;
    play.pattern_length = static_cast<int16_t>(ctx.patterns[play.play_pattern].measure_divisions());
    if (ps.follow_play && ps.play_range_mode != 2) follow_position(ctx);
    play.play_display = static_cast<int16_t>((play.play_display & kDisplayScrollScore) + kDisplayPosition);
    return true;
}

// Step 10: whether the queued pattern takes over now. A take-over the page
// has not seen yet (bit 3) is not repeated, so the new pattern is not
// restarted at every beat while a dialog keeps the page from looking.
bool queued_takes_over(const Context& ctx, const Pattern& played) {
    const PlayState& play = ctx.play;
    if (ctx.settings.current_page != PageId::pattern || (play.play_display & kDisplayQueued) == 0) return false;
    if ((play.play_display & kDisplayTakeOver) != 0) return false;
    if (play.queued_pattern < 0 || play.queued_pattern >= kPatternCount) return false;
    switch (ctx.play_settings.start_play_at) {
    case 0: return play.division >= play.pattern_length;
    case 1: return play.division % beat_divisions(played) == 0;
    case 2: return true;
    default: return false;
    }
}

// Steps 7 to 12: the play position moves on.
void advance(Playback& pb, const Pattern& played) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    play.line_cursor = 0;
    ++play.division;
    // At or past the end: a meter shortened while playing still wraps.
    bool ended = play.division >= play.pattern_length;
    const int previous = play.play_pattern;
    if (ended && ctx.play_settings.play_range_mode == -1) {
        play.play_pattern = -1;
        return;
    }
    if (ctx.settings.current_page == PageId::score && ended && !next_score_measure(ctx)) return;
    if (queued_takes_over(ctx, played)) {
        ended = true;
        play.play_pattern = play.queued_pattern;
        play.pattern_length = static_cast<int16_t>(ctx.patterns[play.play_pattern].measure_divisions());
        play.play_display = static_cast<int16_t>(play.play_display + kDisplayTakeOver);
    }
    const Pattern& now = ctx.patterns[play.play_pattern];
    if (ended) {
        play.division = 0;
        play.notes_done = 0;
        play.note_cursor = now.notes;
        if (ctx.play_settings.program_sets_enabled && play.play_pattern != previous)
            send_program_set(pb, play.play_pattern);
    }
    if (ctx.metronome.metronome_on && play.division % beat_divisions(now) == 0) play.metronome_state = 1;
}

bool playing_valid_pattern(const PlayState& play) {
    return play.play_pattern >= 0 && play.play_pattern < kPatternCount;
}

int division_length(const Pattern& pattern, int division) {
    return pattern.division_ticks[division % beat_divisions(pattern)];
}

// With the internal clock, whether the division's whole time has passed
// before its tick ran (the page loop was held up): it is then skipped.
bool division_passed(const Playback& pb, const Pattern& pattern) {
    if (pb.ctx.settings.clock_source == 1) return false;
    const uint32_t end = pb.engine.counters.step_base + static_cast<uint32_t>(division_length(pattern, pb.ctx.play.division));
    return pb.manager.now_ns() >= clock_count_time_ns(pb.engine, end);
}

// A skipped division: the note offs that fall due in it are sent, so no
// note is left sounding; its note ons, fill notes and click are dropped;
// the position moves on as if it had played.
void skip_division(Playback& pb, const Pattern& pattern) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    {
        ScopedSendTime at(pb.manager, division_time(pb));
        if (play.metronome_state == 2 && static_cast<uint8_t>(play.division) == play.metronome_off_division) {
            const MetronomeSettings& m = ctx.metronome;
            send_3(pb, static_cast<uint8_t>(0x90 | (m.metronome_channel & 0x0F)), m.metronome_key, 0,
                   m.metronome_ports);
            play.metronome_off_division = 0xFF;
        }
        if (play.metronome_state != 2 || play.metronome_off_division == 0xFF) play.metronome_state = 0;
        for (int line = 0; line < kLineCount; ++line) {
            play.line_cursor = static_cast<int16_t>(line);
            end_due_note(pb, line);
            take_line_note(ctx, pattern, line);
        }
    }
    pb.engine.counters.step_base += static_cast<uint32_t>(division_length(pattern, play.division));
    advance(pb, pattern);
    play.nearest_division = play.division;
}

}  // namespace

void playback_tick(Playback& pb) {
    Context& ctx = pb.ctx;
    PlayState& play = ctx.play;
    pb.engine.counters.tick_pending = 0;
    pb.in_tick = true;
    while (playing_valid_pattern(play) && division_passed(pb, ctx.patterns[play.play_pattern]))
        skip_division(pb, ctx.patterns[play.play_pattern]);
    if (!playing_valid_pattern(play)) {
        play.stop_request = 1;
        pb.in_tick = false;
        return;
    }
    const Pattern& pattern = ctx.patterns[play.play_pattern];
    {
        ScopedSendTime at(pb.manager, division_time(pb));
        metronome_click(pb);
        show_ball(ctx, pattern);
        for (int line = 0; line < kLineCount; ++line) {
            play.line_cursor = static_cast<int16_t>(line);
            play_line(pb, pattern, line);
        }
    }
    clock_schedule(pb.engine, static_cast<int16_t>(division_length(pattern, play.division)));
    advance(pb, pattern);
    pb.in_tick = false;
}

void send_program_set(Playback& pb, int p) {
    if (p < 0 || p >= kPatternCount) return;
    for (const ProgramSetEntry& entry : pb.ctx.patterns[p].program_set) {
        if (entry.program != 255) send_2(pb, entry.status, entry.program, entry.port_mask);
    }
}

}  // namespace kadenzo
