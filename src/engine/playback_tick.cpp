// One division of playback, in the order the sends must go out: the
// metronome, then per line the note off that falls due before the line's
// note on or fill note; then the play position moves on, and the next
// division is scheduled. A division of no length sounds with the next one.
#include "engine/playback_tick.h"

#include <algorithm>

#include "model/note_output.h"
#include "engine/play_snapshot.h"
#include "engine/playback.h"

namespace kadenzo {

namespace {

// One division as the producer plays it: the document snapshot it reads,
// the play position it owns, the ideal time its sends carry.
struct Division {
    Playback& pb;
    const PlaySnapshot& doc;
    PlayState& play;
    RealtimeShared& rt;
    int64_t due_ns = 0;
};

void out_2(const Division& d, uint8_t status, uint8_t data, uint16_t ports) {
    const uint16_t id = d.pb.clock_driver;
    if (id != 0) d.pb.manager.drv_send_2(id, status, data, ports, d.due_ns);
}

// Only ports 1..8 reach the driver with a three-byte message.
void out_3(const Division& d, uint8_t status, uint8_t data1, uint8_t data2, uint16_t ports) {
    const uint16_t id = d.pb.clock_driver;
    if (id != 0) d.pb.manager.drv_send_3(id, status, data1, data2, static_cast<uint8_t>(ports), d.due_ns);
}

// The display bits go to the page loop at its next sync: what the producer
// raised or lowered there wins over the page's own view of that bit.
void raise_display(const Division& d, int16_t bits) {
    d.play.play_display = static_cast<int16_t>(d.play.play_display | bits);
    d.pb.display_set = static_cast<int16_t>(d.pb.display_set | bits);
    d.pb.display_cleared = static_cast<int16_t>(d.pb.display_cleared & ~bits);
}

void lower_display(const Division& d, int16_t bits) {
    d.play.play_display = static_cast<int16_t>(d.play.play_display & ~bits);
    d.pb.display_cleared = static_cast<int16_t>(d.pb.display_cleared | bits);
    d.pb.display_set = static_cast<int16_t>(d.pb.display_set & ~bits);
}

int beat_divisions(const Pattern& pattern) { return std::max<int>(1, pattern.divisions_per_beat); }

// The pattern of a score measure, -1 for an empty measure or one outside the score.
int measure_pattern(const PlaySnapshot& doc, int measure) {
    if (measure < 0 || measure >= static_cast<int>(doc.score_pat.size())) return -1;
    const int p = doc.score_pat[measure];
    return p >= 0 && p < kPatternCount ? p : -1;
}

bool external_clock(const Division& d) { return d.doc.settings.clock() == ClockSource::midi; }

int64_t division_time(const Division& d) {
    if (external_clock(d)) return d.pb.manager.now_ns();
    return clock_count_time_ns(d.pb.engine, d.pb.engine.counters.step_base);
}

void click_off(const Division& d) {
    const MetronomeSettings& m = d.doc.metronome;
    out_3(d, static_cast<uint8_t>(0x90 | (m.metronome_channel & 0x0F)), m.metronome_key, 0, m.metronome_ports);
}

// Step 3: a due click starts, a sounding click ends one division later.
void metronome_click(const Division& d) {
    PlayState& play = d.play;
    const MetronomeSettings& m = d.doc.metronome;
    const auto low_division = static_cast<uint8_t>(play.division);
    if (play.metronome_state == MetronomeState::click_due) {
        // With one division per beat the next click is due before the last
        // one ended: end it first, so no click is left sounding.
        if (play.metronome_off_division != 0xFF) click_off(d);
        play.metronome_state = MetronomeState::sounding;
        play.metronome_off_division = static_cast<uint8_t>(play.division + 1);
        out_3(d, static_cast<uint8_t>(0x90 | (m.metronome_channel & 0x0F)), m.metronome_key,
              m.metronome_velocity, m.metronome_ports);
    } else if (play.metronome_state == MetronomeState::sounding && low_division == play.metronome_off_division) {
        play.metronome_state = MetronomeState::idle;
        play.metronome_off_division = 0xFF;
        click_off(d);
    }
}

// Step 4: the bouncing ball of the pattern page.
void show_ball(const Division& d, const Pattern& pattern) {
    PlayState& play = d.play;
    if (d.doc.settings.current_page != PageId::pattern) return;
    const int mode = d.doc.settings.ball_mode;
    if (mode == 2 || (mode == 1 && play.division % beat_divisions(pattern) == 0)) {
        play.display_division = play.division;
        lower_display(d, kDisplayScrollScore);
        raise_display(d, kDisplayPosition);
    }
}

void start_note(const Division& d, const Pattern& pattern, int line, int loudness, int length) {
    PlayState& play = d.play;
    const NoteOutput out = note_output(d.doc.settings, pattern, line, loudness);
    out_3(d, static_cast<uint8_t>(out.status), static_cast<uint8_t>(out.key), static_cast<uint8_t>(out.velocity),
          out.ports);
    play.off_due[line] = static_cast<int16_t>(play.division + length);
    play.off_channel[line] = pattern.lines[line].channel;
    play.off_key[line] = static_cast<int16_t>(out.key);
    play.off_ports[line] = static_cast<int16_t>(out.ports);
    play.off_modulus[line] = d.rt.pattern_length;
}

// The line's sounding note ends when its note off falls due now.
void end_due_note(const Division& d, int line) {
    PlayState& play = d.play;
    const int16_t due = play.off_due[line];
    const int modulus = play.off_modulus[line];
    if (due != -1 && (modulus > 0 ? due % modulus : due) == play.division) {
        out_3(d, static_cast<uint8_t>(0x90 | (play.off_channel[line] & 0x0F)),
              static_cast<uint8_t>(play.off_key[line]), 0, static_cast<uint16_t>(play.off_ports[line]));
        play.off_due[line] = -1;
    }
}

// The line's note at this division, taken off the cursor; null when none.
// Sorted by start, then line: at most the note at the cursor is this line's.
const Note* take_line_note(const Division& d, const Pattern& pattern, int line) {
    PlayState& play = d.play;
    if (play.notes_done >= pattern.note_count || play.note_cursor == kNoNote) return nullptr;
    const Note& n = d.doc.pool[play.note_cursor];
    if (n.start > static_cast<int8_t>(play.division) || n.line != line) return nullptr;
    ++play.notes_done;
    play.note_cursor = n.next;
    return &n;
}

// Step 5 for one line.
void play_line(const Division& d, const Pattern& pattern, int line) {
    PlayState& play = d.play;
    end_due_note(d, line);
    const Note* note = take_line_note(d, pattern, line);
    if (!line_audible(pattern, line)) return;  // consumed silently, no fill drawn
    if (note) {
        start_note(d, pattern, line, note->loudness, note->length);
        return;
    }
    const PatternLine& l = pattern.lines[line];
    if (d.doc.settings.auto_fill_enabled == 0 || play.off_due[line] != -1 || l.fill_percent == 0) return;
    const int r = d.pb.fill_random.next() % 100 + 1;
    if (l.fill_percent >= r) start_note(d, pattern, line, l.fill_loudness, 1);
}

// Step 9.5: the score view follows the play position.
void follow_position(const Division& d) {
    PlayState& play = d.play;
    const int first = d.doc.first_measure;
    const int measure = play.current_measure;
    int v = -1;
    if (measure >= first + kVisibleMeasures) v = first + kVisibleMeasures - 1;
    if (measure < first) v = measure;
    if (v == -1) return;
    v = std::max(0, std::min(v, d.doc.measure_count - kVisibleMeasures));
    play.display_first_measure = static_cast<int16_t>(v);
    lower_display(d, kDisplayQueued | kDisplayTakeOver);
    raise_display(d, kDisplayScrollScore);
}

// Step 9: the next measure of the score; false when the playback ends.
bool next_score_measure(const Division& d) {
    PlayState& play = d.play;
    const PlaySettings& ps = d.doc.play_settings;
    const int last = std::max(0, d.doc.measure_count - 1);
    const int measure = ++play.current_measure;
    if (ps.loop_play && (measure > play.range_end || measure_pattern(d.doc, measure) == -1)) {
        play.current_measure = static_cast<int16_t>(std::clamp<int>(play.range_start, 0, last));
    } else if (measure >= kMeasureSlots || measure_pattern(d.doc, measure) == -1 ||
               ((ps.range() == PlayRange::viewed || ps.range() == PlayRange::section) && measure > play.range_end)) {
        play.play_pattern = -1;
        return false;
    }
    // A loop back onto an empty first measure ends the playback at the next tick.
    play.play_pattern = static_cast<int16_t>(measure_pattern(d.doc, play.current_measure));
    if (play.play_pattern == -1) return false;
    d.rt.pattern_length = static_cast<int16_t>(d.doc.patterns[play.play_pattern].measure_divisions());
    if (ps.follow_play && ps.range() != PlayRange::viewed) follow_position(d);
    lower_display(d, kDisplayQueued | kDisplayTakeOver);
    raise_display(d, kDisplayPosition);
    return true;
}

// Step 10: whether the queued pattern takes over now. A take-over the page
// has not seen yet (bit 3) is not repeated, so the new pattern is not
// restarted at every beat while a dialog keeps the page from looking.
bool queued_takes_over(const Division& d, const Pattern& played) {
    const PlayState& play = d.play;
    if (d.doc.settings.current_page != PageId::pattern || (play.play_display & kDisplayQueued) == 0) return false;
    if ((play.play_display & kDisplayTakeOver) != 0) return false;
    if (play.queued_pattern < 0 || play.queued_pattern >= kPatternCount) return false;
    switch (d.doc.play_settings.start_at()) {
    case StartPlayAt::measure: return play.division >= d.rt.pattern_length;
    case StartPlayAt::beat: return play.division % beat_divisions(played) == 0;
    case StartPlayAt::division: return true;
    default: return false;
    }
}

void program_set_out(const Division& d, const Pattern& pattern) {
    for (const ProgramSetEntry& entry : pattern.program_set) {
        if (entry.program != 255) out_2(d, entry.status, entry.program, entry.port_mask);
    }
}

// Steps 7 to 12: the play position moves on.
void advance(const Division& d, const Pattern& played) {
    PlayState& play = d.play;
    play.line_cursor = 0;
    ++play.division;
    // At or past the end: a meter shortened while playing still wraps.
    bool ended = play.division >= d.rt.pattern_length;
    const int previous = play.play_pattern;
    if (ended && d.doc.play_settings.range() == PlayRange::once) {
        play.play_pattern = -1;
        return;
    }
    if (d.doc.settings.current_page == PageId::score && ended && !next_score_measure(d)) return;
    if (queued_takes_over(d, played)) {
        ended = true;
        play.play_pattern = play.queued_pattern;
        d.rt.pattern_length = static_cast<int16_t>(d.doc.patterns[play.play_pattern].measure_divisions());
        raise_display(d, kDisplayTakeOver);
    }
    const Pattern& now = d.doc.patterns[play.play_pattern];
    if (ended) {
        play.division = 0;
        play.notes_done = 0;
        play.note_cursor = now.notes;
        if (d.doc.play_settings.program_sets_enabled && play.play_pattern != previous) program_set_out(d, now);
    }
    if (d.doc.metronome.metronome_on && play.division % beat_divisions(now) == 0)
        play.metronome_state = MetronomeState::click_due;
}

bool playing_valid_pattern(const PlayState& play) {
    return play.play_pattern >= 0 && play.play_pattern < kPatternCount;
}

// Divisions of no length in a row that one tick plays at most: a pattern's
// run of them is shorter than a beat, two patterns' joined at a change of
// pattern shorter than two; past this bound a division takes a count anyway,
// so no tick can go round for ever whatever the pattern holds.
constexpr int kMaxDivisionsAtOnce = 2 * kMaxDivisionsPerBeat;

// The clock counts a division lasts: its ticks. One of 0 ticks sounds with
// the next division, at the same count. A beat of no ticks at all (a tempo
// scale larger than the timebase's counts a beat) would never move on: each
// of its divisions then takes one count.
int division_counts(const Pattern& pattern, int division) {
    const int per_beat = std::min(beat_divisions(pattern), kMaxDivisionsPerBeat);
    int beat = 0;
    for (int i = 0; i < per_beat; ++i) beat += std::max<int>(0, pattern.division_ticks[i]);
    if (beat == 0) return 1;
    return std::max<int>(0, pattern.division_ticks[division % per_beat]);
}

// The counts of a division that follows `run` divisions of no length at
// the same count: past the bound it takes one.
int step_counts(const Pattern& pattern, int division, int run) {
    const int counts = division_counts(pattern, division);
    return counts == 0 && run + 1 >= kMaxDivisionsAtOnce ? 1 : counts;
}

// Counts from the division's start to the end of the one it sounds with:
// itself, or for one of no length the next division of the measure that
// lasts; one count when the measure ends first.
int sounding_counts(const Division& d, const Pattern& pattern) {
    const int from = d.play.division;
    const int to = std::max<int>(d.rt.pattern_length, from + 1);
    for (int k = from; k < to; ++k)
        if (const int counts = division_counts(pattern, k); counts > 0) return counts;
    return 1;
}

// With the internal clock, whether the division's whole time had passed at
// `now_ns`, before its tick ran (the machine held the producer up): it is
// then skipped.
bool division_passed(const Division& d, const Pattern& pattern, int64_t now_ns) {
    if (external_clock(d)) return false;
    const ClockEngine& engine = d.pb.engine;
    const uint32_t end = engine.counters.step_base + static_cast<uint32_t>(sounding_counts(d, pattern));
    return now_ns >= clock_count_time_ns(engine, end);
}

// A skipped division: the note offs that fall due in it are sent, so no
// note is left sounding; its note ons, fill notes and click are dropped;
// the position moves on as if it had played for `counts`.
void skip_division(Division& d, const Pattern& pattern, int counts) {
    PlayState& play = d.play;
    d.due_ns = division_time(d);
    if (play.metronome_state == MetronomeState::sounding &&
        static_cast<uint8_t>(play.division) == play.metronome_off_division) {
        click_off(d);
        play.metronome_off_division = 0xFF;
    }
    if (play.metronome_state != MetronomeState::sounding || play.metronome_off_division == 0xFF)
        play.metronome_state = MetronomeState::idle;
    for (int line = 0; line < kLineCount; ++line) {
        play.line_cursor = static_cast<int16_t>(line);
        end_due_note(d, line);
        take_line_note(d, pattern, line);
    }
    d.pb.engine.counters.step_base += static_cast<uint32_t>(counts);
    advance(d, pattern);
    d.rt.nearest_division = play.division;
}

// Skips the divisions whose time had passed when the tick began; `now_ns`
// is read once, so the skipping ends however slowly it runs.
void skip_passed_divisions(Division& d) {
    PlayState& play = d.play;
    const int64_t now_ns = d.pb.manager.now_ns();
    int run = 0;  // divisions of no length skipped at the present count
    while (playing_valid_pattern(play)) {
        const Pattern& pattern = d.doc.patterns[play.play_pattern];
        if (!division_passed(d, pattern, now_ns)) return;
        const int counts = step_counts(pattern, play.division, run);
        run = counts == 0 ? run + 1 : 0;
        skip_division(d, pattern, counts);
    }
}

// One division's sends: the click, the ball, then line by line; every send
// at the division's ideal time.
void play_division(Division& d, const Pattern& pattern) {
    PlayState& play = d.play;
    d.due_ns = division_time(d);
    metronome_click(d);
    show_ball(d, pattern);
    for (int line = 0; line < kLineCount; ++line) {
        play.line_cursor = static_cast<int16_t>(line);
        play_line(d, pattern, line);
    }
}

// Plays the division at the cursor and, while the one played lasts no
// count, the next ones with it; returns the counts until the next tick.
int play_divisions_at_this_count(Division& d) {
    PlayState& play = d.play;
    int counts = 0;
    for (int run = 0; playing_valid_pattern(play); ++run) {
        const Pattern& pattern = d.doc.patterns[play.play_pattern];
        counts = step_counts(pattern, play.division, run);
        play_division(d, pattern);
        advance(d, pattern);
        if (counts > 0) break;
        d.rt.nearest_division = play.division;  // the division it sounds with
    }
    // A playback that ended on a division of no length stops one count later.
    return std::max(counts, 1);
}

// The producer reads the latest snapshot the page loop published. Between
// divisions the cursor's invariant is simple: notes are kept sorted by
// start, then line, and the next note to play is the first that starts at
// or after the division the tick plays; on a new snapshot it is found again.
void take_latest_document(Playback& pb) {
    const PlaySnapshot* doc = pb.snapshots.acquire();
    if (doc == pb.doc) return;
    pb.doc = doc;
    PlayState& play = pb.cursor;
    if (!playing_valid_pattern(play)) return;
    const Pattern& pattern = doc->patterns[play.play_pattern];
    NoteRef ref = pattern.notes;
    int done = 0;
    while (done < pattern.note_count && ref != kNoNote && doc->pool[ref].start < play.division) {
        ref = doc->pool[ref].next;
        ++done;
    }
    play.note_cursor = done < pattern.note_count ? ref : kNoNote;
    play.notes_done = static_cast<int16_t>(done);
}

}  // namespace

void playback_tick(Playback& pb) {
    pb.engine.counters.tick_pending = 0;
    take_latest_document(pb);
    if (pb.doc == nullptr) return;  // nothing published: no playback was set up
    pb.in_tick = true;
    Division d{pb, *pb.doc, pb.cursor, pb.engine.rt};
    PlayState& play = d.play;
    skip_passed_divisions(d);
    if (!playing_valid_pattern(play)) {
        play.stop_request = 1;
        pb.in_tick = false;
        return;
    }
    const int counts = play_divisions_at_this_count(d);
    // A division of one count has its half on its first count, long passed
    // when the next one is due: the nearest division is the next one now.
    if (counts < 2) d.rt.nearest_division = play.division;
    clock_schedule(pb.engine, static_cast<int16_t>(counts));
    pb.in_tick = false;
}

}  // namespace kadenzo
