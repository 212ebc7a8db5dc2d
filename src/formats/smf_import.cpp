// The import of a MIDI file that has been read. Measures are cut from the
// file's time line by the meters alone, so a note lands in the measure and
// division where the file has it; tempo changes only set how fast each
// measure plays. Division starts are taken from division_ticks, so a pattern
// plays its notes where its grid shows them. The measures are quantised into
// plain data first; then they become patterns, one each or shared.
#include "formats/smf_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "model/division_ticks.h"
#include "model/gm_percussion.h"
#include "model/note_store.h"
#include "model/pattern_defaults.h"
#include "formats/smf_measures.h"
#include "model/score_ops.h"

namespace kadenzo {

namespace {

constexpr int kDefaultTempo = 120;
constexpr double kLowestTempoScale = 0.001;  // the range "Edit Pattern Scalings" allows
constexpr double kHighestTempoScale = 99.999;
constexpr double kLatestScaledTime = 1e18;

// A tempo change at a time of the program's timebase.
struct TempoChange {
    int64_t time = 0;
    int64_t bpm = 0;
};

// The tempo in beats per minute of a tempo event, to the nearest whole beat
// (writers round too: 110 BPM is stored as 545455 us, which is 109.99...); 0
// for a tempo of no microseconds, which gives none (the event is passed over).
int64_t event_bpm(const SmfTempo& tempo) {
    const int64_t us = tempo.usec_per_quarter;
    return us == 0 ? 0 : (60000000 + us / 2) / us;
}

class Importer {
public:
    Importer(Context& ctx, const SmfFile& file, std::span<const int16_t> track_on, const ImportOptions& options)
        : ctx_(ctx), file_(file), track_on_(track_on), share_(options.share_measures),
          measure_count_(share_ ? kMeasureSlots : kPatternCount) {}
    ImportReport run();

private:
    bool selected(size_t t) const { return t < track_on_.size() && track_on_[t] != 0; }
    // File ticks in program ticks; times far past every pattern stay far past.
    int64_t scaled(int64_t file_time) const {
        return static_cast<int64_t>(std::min(double(file_time) * tick_scale_, kLatestScaledTime));
    }
    Pattern& measure(int m) { return measures_[static_cast<size_t>(m)].pattern; }
    int64_t pattern_length(int m) const;
    void compute_spans();
    void reset_patterns();
    static void set_meter(Pattern& pattern, const SmfMeter& meter);
    void layered_best_fit();
    void layered_tempi();
    void layered_import();
    void track_patterns();
    void build_grid(int m);
    bool import_note(const SmfNote& note, int m);
    int line_for(int m, int channel, int key);
    int find_note_at(int m, int line, int division) const;
    int next_note_start(int m, int line, int division) const;
    void finish();
    int song_measures() const;
    void write_patterns(const MeasureSharing& sharing);
    void write_score(const MeasureSharing& sharing);

    Context& ctx_;
    const SmfFile& file_;
    std::span<const int16_t> track_on_;
    const bool share_;
    // The measures cut from the file: the patterns' 50, or the score's 2000
    // when they may share patterns.
    const int measure_count_;
    int ppqn_ = 120;
    double tick_scale_ = 1.0;
    int64_t base_tempo_ = kDefaultTempo;
    std::vector<ImportedMeasure> measures_;
    // Start of each measure on the file's time line (program ticks), and
    // the end of the last.
    std::vector<int64_t> spans_;
    // The tempo each measure plays at, in beats per minute.
    std::vector<int64_t> pattern_bpm_;
    // Lines that have a channel and key; with the best-fit kit each takes the
    // first drum that finds no line of its own.
    std::vector<std::array<bool, kLineCount>> assigned_;
    // Division starts of each measure: times[0] .. times[N] (its end).
    std::vector<std::array<int64_t, kMaxMeasureDivisions + 1>> grid_;
    // Notes the store can take; one pattern per measure fills it in the
    // order of the file, so the import stops where the store would be full.
    int capacity_ = 0;
    int taken_ = 0;
    bool store_full_ = false;
    bool past_end_ = false;
};

int64_t Importer::pattern_length(int m) const {
    const Pattern& pattern = measures_[static_cast<size_t>(m)].pattern;
    return static_cast<int64_t>(std::trunc(double(ppqn_) * pattern.beats_per_measure / pattern.tempo_scale));
}

void Importer::compute_spans() {
    spans_[0] = 0;
    for (int m = 0; m < measure_count_; ++m) spans_[m + 1] = spans_[m] + pattern_length(m);
}

void Importer::set_meter(Pattern& pattern, const SmfMeter& meter) {
    pattern.beats_per_measure = static_cast<int16_t>(meter.beats);
    pattern.divisions_per_beat = static_cast<int16_t>(meter.divisions);
    pattern.tempo_scale = static_cast<float>(meter.tempo_scale);
}

// Every pattern reset with the meter and the lines the choices ask for; each
// measure starts as its pattern (the ones past the 50th as the last).
void Importer::reset_patterns() {
    reset_all_patterns(ctx_);
    const ImportSettings& im = ctx_.import;
    for (Pattern& pattern : ctx_.patterns) {
        if (im.import_meter_choice == 1) {
            const int divisions = std::clamp<int>(im.import_divisions, 1, kMaxDivisionsPerBeat);
            const int beats = std::clamp<int>(im.import_beats, 1, kMaxMeasureDivisions / divisions);
            set_meter(pattern, {beats, divisions, 1.0, true});
        } else if (im.import_meter_choice == 2) {
            set_meter(pattern, {4, 16, 1.0, true});
        }
        for (int i = 0; i < kLineCount; ++i) {
            PatternLine& line = pattern.lines[i];
            if (im.import_kit_choice == 1) {
                const KitLine& k = ctx_.kit.lines[i];
                line.name = k.name;
                line.channel = static_cast<uint8_t>(k.channel & 0x0F);
                line.key = static_cast<int8_t>(k.key & 0x7F);
            } else if (im.import_kit_choice == 2) {
                line.name.fill('\0');
                std::snprintf(line.name.data(), line.name.size(), "Line %d", static_cast<unsigned char>(i + 1));
            }
        }
    }
    const size_t n = static_cast<size_t>(measure_count_);
    measures_.assign(n, {});
    spans_.assign(n + 1, 0);
    pattern_bpm_.assign(n, 0);
    assigned_.assign(n, {});
    grid_.assign(n, {});
    capacity_ = share_ ? std::numeric_limits<int>::max() : ctx_.store.free_count;
    for (size_t m = 0; m < n; ++m) {
        measures_[m].pattern = ctx_.patterns[std::min<size_t>(m, kPatternCount - 1)];
        assigned_[m].fill(im.import_kit_choice != 2);
    }
}

// Each time signature, in track order, gives its meter to the pattern that
// holds it and to every later one.
void Importer::layered_best_fit() {
    for (const SmfTrack& track : file_.tracks) {
        for (const SmfTimeSignature& ts : track.time_signatures) {
            const SmfMeter meter = best_fit_meter(ts);
            if (!meter.valid) continue;
            compute_spans();
            const int64_t t = scaled(ts.time);
            for (int m = 0; m < measure_count_; ++m)
                if (spans_[m + 1] > t) set_meter(measure(m), meter);
        }
    }
}

// Tempo events at time 0 set the song's tempo; after that, a pattern plays
// at the tempo of the last change before its end.
void Importer::layered_tempi() {
    std::vector<TempoChange> changes;
    for (const SmfTrack& track : file_.tracks) {
        for (const SmfTempo& tempo : track.tempos) {
            const int64_t bpm = event_bpm(tempo);
            if (bpm == 0) continue;
            if (tempo.time == 0) base_tempo_ = bpm;
            changes.push_back({scaled(tempo.time), bpm});
        }
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.time < b.time; });
    int64_t bpm = base_tempo_;
    size_t next = 0;
    for (int m = 0; m < measure_count_; ++m) {
        for (; next < changes.size() && changes[next].time < spans_[m + 1]; ++next) bpm = changes[next].bpm;
        pattern_bpm_[m] = bpm;
    }
}

void Importer::build_grid(int m) {
    Pattern& pattern = measure(m);
    recompute_division_ticks(ctx_.settings, pattern);
    const int d = pattern.divisions_per_beat;
    const int n = pattern.measure_divisions();
    std::array<int64_t, kMaxMeasureDivisions + 1>& times = grid_[m];
    times[0] = spans_[m];
    for (int k = 1; k < n; ++k) times[k] = times[k - 1] + pattern.division_ticks[(k - 1) % d];
    times[n] = spans_[m + 1];
}

int Importer::line_for(int m, int channel, int key) {
    PatternLine* lines = measure(m).lines.data();
    for (int i = 0; i < kLineCount; ++i)
        if (assigned_[m][i] && lines[i].channel == channel && lines[i].key == key) return i;
    if (ctx_.import.import_kit_choice != 2) return -1;
    for (int i = 0; i < kLineCount; ++i) {
        if (assigned_[m][i]) continue;
        assigned_[m][i] = true;
        lines[i].channel = static_cast<uint8_t>(channel);
        lines[i].key = static_cast<int8_t>(key);
        // A drum of the General MIDI drum channel is named after its key.
        const std::string_view drum = channel == kGmDrumChannel ? gm_percussion_name(key) : std::string_view();
        if (!drum.empty()) {
            lines[i].name.fill('\0');
            drum.copy(lines[i].name.data(), lines[i].name.size() - 1);
        }
        return i;
    }
    return -1;  // twenty drums in this measure already
}

// The note of the line that covers the division, or -1.
int Importer::find_note_at(int m, int line, int division) const {
    const std::vector<ImportedNote>& notes = measures_[static_cast<size_t>(m)].notes;
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].line == line && notes[i].start <= division && division < notes[i].start + notes[i].length)
            return static_cast<int>(i);
    return -1;
}

// Start of the line's first note at or after the division, or the measure's
// length when there is none.
int Importer::next_note_start(int m, int line, int division) const {
    const ImportedMeasure& im = measures_[static_cast<size_t>(m)];
    int next = im.pattern.measure_divisions();
    for (const ImportedNote& n : im.notes)
        if (n.line == line && n.start >= division) next = std::min<int>(next, n.start);
    return next;
}

// One note into measure m, whose span holds its start. False once the note
// store would be full.
bool Importer::import_note(const SmfNote& note, int m) {
    const int64_t start = scaled(note.start);
    const int64_t end = scaled(note.end == note.start ? note.start + 1 : note.end);
    const Pattern& pattern = measure(m);
    const int n = pattern.measure_divisions();
    const int64_t* times = grid_[m].data();
    const int a = static_cast<int>(std::upper_bound(times, times + n + 1, start) - times) - 1;
    int length = 0;
    if (end >= times[n]) {
        length = n - a;
    } else {
        const int k = std::max<int>(0, static_cast<int>(std::lower_bound(times, times + n + 1, end) - times) - 1);
        length = k - a + 1;
    }
    length = std::max(length, 1);
    const int line = line_for(m, note.channel, note.key);
    if (line < 0 || find_note_at(m, line, a) >= 0) return true;
    if (taken_ >= capacity_) return false;
    length = std::min(length, next_note_start(m, line, a) - a);
    const int loudness = nearest_loudness(ctx_.settings, note.velocity);
    measures_[static_cast<size_t>(m)].notes.push_back({static_cast<int16_t>(line), static_cast<int16_t>(a),
                                                       static_cast<int16_t>(length), static_cast<int16_t>(loudness),
                                                       taken_++});
    return true;
}

void Importer::layered_import() {
    if (ctx_.import.import_meter_choice == 2) layered_best_fit();
    compute_spans();
    layered_tempi();
    for (int m = 0; m < measure_count_; ++m) build_grid(m);
    for (size_t t = 0; t < file_.tracks.size() && !store_full_; ++t) {
        if (!selected(t)) continue;
        for (const SmfNote& note : file_.tracks[t].notes) {
            if (!ctx_.import.channel_filter[note.channel]) continue;
            const int64_t start = scaled(note.start);
            if (start < 0) continue;
            if (start >= spans_[measure_count_]) {
                past_end_ = true;
                continue;
            }
            const int m = static_cast<int>(std::upper_bound(spans_.begin(), spans_.end(), start) - spans_.begin()) - 1;
            if (!import_note(note, m)) {
                store_full_ = true;
                break;
            }
        }
    }
}

// Format 2: each selected track is one measure, from its own time 0.
void Importer::track_patterns() {
    int p = 0;
    for (size_t t = 0; t < file_.tracks.size() && !store_full_; ++t) {
        if (!selected(t)) continue;
        if (p == measure_count_) {
            past_end_ = true;
            break;
        }
        const SmfTrack& track = file_.tracks[t];
        spans_[p] = 0;
        if (ctx_.import.import_meter_choice == 2) {
            for (const SmfTimeSignature& ts : track.time_signatures) {
                const SmfMeter meter = best_fit_meter(ts);
                if (!meter.valid || scaled(ts.time) >= pattern_length(p)) continue;
                set_meter(measure(p), meter);
                break;
            }
        }
        spans_[p + 1] = pattern_length(p);
        pattern_bpm_[p] = 0;
        for (const SmfTempo& tempo : track.tempos) {
            const int64_t bpm = event_bpm(tempo);
            if (bpm == 0 || scaled(tempo.time) >= spans_[p + 1]) continue;
            if (p == 0 && tempo.time == 0) base_tempo_ = bpm;
            pattern_bpm_[p] = bpm;
            break;
        }
        build_grid(p);
        for (const SmfNote& note : track.notes) {
            const int64_t start = scaled(note.start);
            if (!ctx_.import.channel_filter[note.channel] || start < 0 || start >= spans_[p + 1]) continue;
            if (!import_note(note, p)) {
                store_full_ = true;
                break;
            }
        }
        ++p;
    }
    for (int q = 0; q < measure_count_; ++q)
        if (pattern_bpm_[q] == 0) pattern_bpm_[q] = base_tempo_;
}

// The song's tempo within the timebase's range; each measure's tempo scale
// then makes it play at its own tempo from the file. Lines no drum took
// carry no channel or key.
void Importer::finish() {
    Settings& s = ctx_.settings;
    const TimebaseRow& row = kTimebases[s.timebase_index];
    s.tempo = static_cast<int16_t>(std::clamp<int64_t>(base_tempo_, row.lowest_tempo, row.highest_tempo));
    for (int m = 0; m < measure_count_; ++m) {
        Pattern& pattern = measure(m);
        for (int i = 0; i < kLineCount; ++i) {
            if (assigned_[m][i]) continue;
            pattern.lines[i].channel = 0;
            pattern.lines[i].key = 0;
        }
        const double scale = pattern.tempo_scale * double(pattern_bpm_[m]) / s.tempo;
        pattern.tempo_scale = static_cast<float>(std::clamp(scale, kLowestTempoScale, kHighestTempoScale));
    }
}

// Up to the last measure that holds a note.
int Importer::song_measures() const {
    for (int m = measure_count_; m > 0; --m)
        if (!measures_[static_cast<size_t>(m - 1)].notes.empty()) return m;
    return 0;
}

// Pattern k takes the meter, lines and notes of its measure; the notes go
// into the store in the order the import took them. Patterns no measure
// needs keep the reset with the choices' meter and lines.
void Importer::write_patterns(const MeasureSharing& sharing) {
    const size_t count = sharing.sources.size();
    for (size_t k = 0; k < count; ++k) {
        const Pattern& from = measures_[static_cast<size_t>(sharing.sources[k])].pattern;
        Pattern& pattern = ctx_.patterns[k];
        pattern.beats_per_measure = from.beats_per_measure;
        pattern.divisions_per_beat = from.divisions_per_beat;
        pattern.tempo_scale = from.tempo_scale;
        pattern.lines = from.lines;
    }
    if (ctx_.import.import_kit_choice == 2) {
        for (size_t k = count; k < kPatternCount; ++k) {
            for (PatternLine& line : ctx_.patterns[k].lines) {
                line.channel = 0;
                line.key = 0;
            }
        }
    }
    recompute_all_division_ticks(ctx_);
    std::vector<std::pair<const ImportedNote*, int>> notes;
    for (size_t k = 0; k < count; ++k)
        for (const ImportedNote& n : measures_[static_cast<size_t>(sharing.sources[k])].notes)
            notes.emplace_back(&n, static_cast<int>(k));
    std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.first->order < b.first->order; });
    for (const auto& [n, p] : notes) {
        if (!insert_note(ctx_, p, n->line, n->start, n->length, n->loudness, false)) {
            store_full_ = true;
            break;
        }
    }
}

// The score plays the measures in order.
void Importer::write_score(const MeasureSharing& sharing) {
    score_clear(ctx_);
    const int count = static_cast<int>(sharing.score.size());
    std::copy(sharing.score.begin(), sharing.score.end(), ctx_.score.pat.begin());
    ctx_.score.measure_count = static_cast<int16_t>(std::max(32, count));
    const int16_t last_measure = static_cast<int16_t>(ctx_.score.measure_count - 1);
    ctx_.play_settings.section_end = last_measure;
    ctx_.play.range_end = last_measure;
}

ImportReport Importer::run() {
    const auto& filter = ctx_.import.channel_filter;
    if (std::none_of(filter.begin(), filter.end(), [](int16_t c) { return c != 0; }))
        return {ImportOutcome::no_channels};
    bool any_track = false;
    for (size_t t = 0; t < file_.tracks.size(); ++t) any_track = any_track || selected(t);
    if (!any_track) return {ImportOutcome::no_tracks};

    const SmfTimebase timebase = smf_timebase(file_.division);
    ctx_.settings.timebase_index = static_cast<int16_t>(timebase.timebase_index);
    ppqn_ = timebase_ppqn(timebase.timebase_index);
    tick_scale_ = timebase.tick_scale;
    reset_patterns();
    if (file_.format == 2) track_patterns();
    else layered_import();
    finish();
    const int measures = song_measures();
    MeasureSharing sharing;
    if (share_) {
        sharing = share_measures(std::span(measures_).first(static_cast<size_t>(measures)), kPatternCount);
    } else {
        sharing = one_pattern_per_measure(kPatternCount);
        sharing.score.resize(static_cast<size_t>(measures));
    }
    write_patterns(sharing);
    write_score(sharing);
    ctx_.settings.current_pattern = 0;
    ctx_.settings.work_changed = 1;
    ImportReport report;
    report.outcome = store_full_ ? ImportOutcome::store_full : ImportOutcome::imported;
    report.measures = measures;
    report.imported = static_cast<int>(sharing.score.size());
    report.patterns = static_cast<int>(share_ ? sharing.sources.size() : sharing.score.size());
    report.past_score_end = share_ && past_end_;
    return report;
}

}  // namespace

int import_message(ImportOutcome outcome) {
    switch (outcome) {
    case ImportOutcome::no_channels: return 6;
    case ImportOutcome::no_tracks: return 7;
    case ImportOutcome::store_full: return 1;
    default: return 0;
    }
}

SmfMeter best_fit_meter(const SmfTimeSignature& ts) {
    SmfMeter m;
    if (ts.clocks_per_click == 0) return m;
    // The denominator is worked out in eight bits, as the file stores it.
    const int denominator = ts.denominator_power < 8 ? (1 << ts.denominator_power) & 0xFF : 0;
    m.divisions = ts.numerator % 3 == 0 && denominator % 8 == 0 ? 24 : 32;
    m.beats = std::clamp<int>(ts.numerator, 1, kMaxBeats);
    while (m.beats * m.divisions > kMaxMeasureDivisions) m.divisions /= 2;
    m.tempo_scale = 24.0 / ts.clocks_per_click;
    m.valid = true;
    return m;
}

SmfTimebase smf_timebase(int division) {
    for (int i = 0; i < kTimebaseCount; ++i)
        if (kTimebases[i].ppqn == division) return {i, 1.0};
    return {4, division > 0 ? 120.0 / division : 1.0};
}

int nearest_loudness(const Settings& settings, int velocity) {
    int best = 0;
    for (int i = 1; i < kLoudnessSteps; ++i)
        if (std::abs(settings.loudness_table[i] - velocity) < std::abs(settings.loudness_table[best] - velocity))
            best = i;
    return best;
}

ImportOutcome import_smf(Context& ctx, const SmfFile& file, std::span<const int16_t> track_on) {
    return Importer(ctx, file, track_on, ImportOptions{}).run().outcome;
}

ImportReport import_smf(Context& ctx, const SmfFile& file, std::span<const int16_t> track_on,
                        const ImportOptions& options) {
    return Importer(ctx, file, track_on, options).run();
}

}  // namespace kadenzo
