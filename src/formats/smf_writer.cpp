// Rendering patterns and score into Standard MIDI File bytes: the framing of
// header and tracks, the conductor track, the measure walk shared by every
// layout, and the six writers. Every channel event carries its status byte;
// note offs are note ons with velocity 0.
#include "formats/smf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/safe_file.h"

namespace kadenzo {

namespace {

constexpr int kNoOff = -1;
constexpr int kChannels = 16;
constexpr int kKeys = 128;

std::string_view name_of(const std::array<char, 24>& name) { return {name.data(), ::strnlen(name.data(), name.size())}; }
std::string_view name_of(const std::array<char, 12>& name) { return {name.data(), ::strnlen(name.data(), name.size())}; }

bool audible(const FilePattern& p, int line) {
    return p.solo_line == line || (p.solo_line == -1 && p.lines[line].muted == 0);
}

// Which lines of a pattern belong to the track being written.
struct LineFilter {
    int channel = -1;  // -1: every channel
    int key = -1;      // -1: every key
    bool passes(const PatternLine& line) const {
        return (channel < 0 || (line.channel & 0x0F) == channel) && (key < 0 || line.key == key);
    }
};

class SmfWriter {
public:
    SmfWriter(const SmfSource& src, Lcg& random, const std::function<void()>& poll)
        : src_(src), random_(random), poll_(poll) {
        off_at_.fill(kNoOff);
    }

    std::vector<uint8_t> take() { return std::move(out_); }

    void save_midi_0();
    void save_midi_11();
    void save_midi_12();
    void save_midi_13();
    void save_midi_14();
    void save_midi_2();

private:
    const FilePattern& pattern(int p) const { return src_.patterns[static_cast<size_t>(p)]; }
    const FilePattern& measure_pattern(size_t m) const { return pattern(src_.measures[m]); }
    void poll() const {
        if (poll_) poll_();
    }

    void put(uint8_t b) { out_.push_back(b); }
    void put16(int v) {
        put(static_cast<uint8_t>(v >> 8));
        put(static_cast<uint8_t>(v));
    }
    void put32_at(size_t at, uint32_t v);
    void put_varlen(uint32_t v);
    void put_tag(const char* tag) { out_.insert(out_.end(), tag, tag + 4); }

    void header(int format, int tracks);
    // A counted header: the track-count word gets the tracks written.
    void patch_track_count() {
        out_[smf_ntracks_pos_] = static_cast<uint8_t>(smf_track_count_ >> 8);
        out_[smf_ntracks_pos_ + 1] = static_cast<uint8_t>(smf_track_count_);
    }
    void begin_track();
    // at_now: the end of track falls at smf_now; otherwise right after the last event.
    void end_track(bool at_now);

    void delta();
    void meta(uint8_t type, std::string_view data);
    void names(std::string_view text, std::initializer_list<uint8_t> types);
    void tempo();
    void time_signature(int beats);
    void program_changes(const FilePattern& p, int channel);
    void note(const FilePattern& p, int line, int velocity);
    void note_on(const FilePattern& p, int line, int loudness);
    void note_off(const FilePattern& p, int line) { note(p, line, 0); }
    static uint32_t division_ticks(const FilePattern& p, int d);
    static int divisions(const FilePattern& p) { return std::max(0, p.beats_per_measure * p.divisions_per_beat); }
    static uint32_t measure_length(const FilePattern& p);
    void measure_walk(const FilePattern& p, const LineFilter& filter);
    void conductor();

    const SmfSource& src_;
    Lcg& random_;
    const std::function<void()>& poll_;
    std::vector<uint8_t> out_;
    uint32_t smf_now_ = 0;
    uint32_t smf_last_ = 0;
    size_t smf_track_start_ = 0;
    size_t smf_ntracks_pos_ = 0;
    int smf_track_count_ = 0;
    int numerator_ = 0;  // the numerator last written, 0 = none yet
    std::array<int, kLineCount> off_at_{};
};

void SmfWriter::put32_at(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Seven bits a byte, most significant group first, bit 7 set on all but the last.
void SmfWriter::put_varlen(uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) put(static_cast<uint8_t>(groups[--n] | 0x80));
    put(groups[0]);
}

void SmfWriter::header(int format, int tracks) {
    put_tag("MThd");
    for (uint8_t b : {0, 0, 0, 6}) put(b);
    put16(format);
    smf_ntracks_pos_ = out_.size();
    put16(tracks);
    put16(src_.ppqn);
}

void SmfWriter::begin_track() {
    put_tag("MTrk");
    smf_track_start_ = out_.size();
    for (int i = 0; i < 4; ++i) put(0);
    smf_now_ = 0;
    smf_last_ = 0;
    off_at_.fill(kNoOff);
    ++smf_track_count_;
}

void SmfWriter::end_track(bool at_now) {
    if (!at_now) smf_now_ = smf_last_;
    delta();
    for (uint8_t b : {0xFF, 0x2F, 0x00}) put(b);
    put32_at(smf_track_start_, static_cast<uint32_t>(out_.size() - smf_track_start_ - 4));
}

void SmfWriter::delta() {
    put_varlen(smf_now_ - smf_last_);
    smf_last_ = smf_now_;
}

void SmfWriter::meta(uint8_t type, std::string_view data) {
    delta();
    put(0xFF);
    put(type);
    put_varlen(static_cast<uint32_t>(data.size()));
    out_.insert(out_.end(), data.begin(), data.end());
}

// The same text as several meta events (text, track name, instrument name)
// in the order given; nothing for an empty text.
void SmfWriter::names(std::string_view text, std::initializer_list<uint8_t> types) {
    if (text.empty()) return;
    for (uint8_t type : types) meta(type, text);
}

// Microseconds per quarter note in three bytes; a tempo below 4 would not fit.
void SmfWriter::tempo() {
    const uint32_t us = 60000000u / static_cast<uint32_t>(std::max<int>(src_.tempo, 4));
    const char bytes[3] = {static_cast<char>(us >> 16), static_cast<char>(us >> 8), static_cast<char>(us)};
    meta(0x51, std::string_view(bytes, 3));
}

// FF 58 04: the numerator, a quarter note as the beat, 24 clocks a click and
// 8 thirty-seconds a quarter.
void SmfWriter::time_signature(int beats) {
    const char bytes[4] = {static_cast<char>(beats & 0xFF), 0x02, 0x18, 0x08};
    meta(0x58, std::string_view(bytes, 4));
    numerator_ = beats;
}

// The pattern's program set at the start of a measure, whatever the playback
// setting says; channel -1 takes every entry. A program outside 0..127 would
// be read as a status byte, so only 255 and those are left out.
void SmfWriter::program_changes(const FilePattern& p, int channel) {
    for (const ProgramSetEntry& e : p.program_set) {
        if (e.program > 127) continue;
        if (channel >= 0 && (e.status & 0x0F) != channel) continue;
        delta();
        put(static_cast<uint8_t>(0xC0 | (e.status & 0x0F)));
        put(e.program);
    }
}

void SmfWriter::note(const FilePattern& p, int line, int velocity) {
    const PatternLine& l = p.lines[line];
    delta();
    put(static_cast<uint8_t>(0x90 | (l.channel & 0x0F)));
    put(static_cast<uint8_t>(std::clamp(l.key + p.key_transpose, 0, 127)));
    put(static_cast<uint8_t>(std::clamp(velocity, 0, 127)));
}

void SmfWriter::note_on(const FilePattern& p, int line, int loudness) {
    const int index = std::clamp(loudness, 0, kLoudnessSteps - 1);
    note(p, line, src_.loudness_table[index] + p.loudness_offset);
}

uint32_t SmfWriter::division_ticks(const FilePattern& p, int d) {
    const int per_beat = std::clamp<int>(p.divisions_per_beat, 1, kMaxDivisionsPerBeat);
    return static_cast<uint32_t>(std::max<int>(0, p.division_ticks[d % per_beat]));
}

uint32_t SmfWriter::measure_length(const FilePattern& p) {
    uint32_t sum = 0;
    for (int d = 0; d < divisions(p); ++d) sum += division_ticks(p, d);
    return sum;
}

// One measure of pattern p for the lines the filter passes. At each division
// the note offs that fall due come first, then the note ons and fill notes in
// line order, so that a note never cuts off one that starts with it on the
// same key. Notes still sounding at the end are switched off there.
void SmfWriter::measure_walk(const FilePattern& p, const LineFilter& filter) {
    std::array<bool, kLineCount> plays{};
    bool any = false;
    for (int i = 0; i < kLineCount; ++i) {
        plays[i] = filter.passes(p.lines[i]) && audible(p, i);
        any = any || filter.passes(p.lines[i]);
    }
    if (!any) {
        smf_now_ += measure_length(p);
        return;
    }
    const std::vector<FileNote>& notes = p.notes;
    size_t cursor = 0;
    const int n = divisions(p);
    for (int d = 0; d < n; ++d) {
        for (int i = 0; i < kLineCount; ++i) {
            if (off_at_[i] != d) continue;
            note_off(p, i);
            off_at_[i] = kNoOff;
        }
        for (int i = 0; i < kLineCount; ++i) {
            // The list is ordered by start, then line; a note out of that
            // order is passed over instead of holding up the rest.
            while (cursor < notes.size() && (notes[cursor].start < d || (notes[cursor].start == d && notes[cursor].line < i)))
                ++cursor;
            const PatternLine& line = p.lines[i];
            if (cursor < notes.size() && notes[cursor].start == d && notes[cursor].line == i) {
                const FileNote& note = notes[cursor++];
                if (!plays[i]) continue;  // muted, or another track's line
                note_on(p, i, note.loudness);
                off_at_[i] = d + note.length;
            } else if (plays[i] && src_.auto_fill && off_at_[i] == kNoOff && line.fill_percent != 0) {
                const int r = random_.next() % 100 + 1;
                if (line.fill_percent < r) continue;
                note_on(p, i, line.fill_loudness);
                off_at_[i] = d + 1;
            }
        }
        smf_now_ += division_ticks(p, d);
    }
    for (int i = 0; i < kLineCount; ++i) {
        if (off_at_[i] == kNoOff) continue;
        note_off(p, i);
        off_at_[i] = kNoOff;
    }
}

// Format 1's first track: names, tempo and a time signature wherever the
// number of beats changes; no channel events.
void SmfWriter::conductor() {
    begin_track();
    names(src_.title + ": Conductor", {0x01, 0x03, 0x04});
    tempo();
    for (size_t m = 0; m < src_.measures.size(); ++m) {
        const FilePattern& p = measure_pattern(m);
        if (p.beats_per_measure != numerator_) time_signature(p.beats_per_measure);
        smf_now_ += measure_length(p);
    }
    end_track(true);
}

void SmfWriter::save_midi_0() {
    header(0, 1);
    begin_track();
    tempo();
    names(src_.title, {0x03, 0x04, 0x01});
    for (size_t m = 0; m < src_.measures.size(); ++m) {
        const FilePattern& p = measure_pattern(m);
        if (p.beats_per_measure != numerator_) time_signature(p.beats_per_measure);
        program_changes(p, -1);
        measure_walk(p, {});
        poll();
    }
    end_track(true);
}

void SmfWriter::save_midi_11() {
    header(1, 2);
    conductor();
    begin_track();
    names(src_.title, {0x01, 0x03, 0x04});
    for (size_t m = 0; m < src_.measures.size(); ++m) {
        const FilePattern& p = measure_pattern(m);
        program_changes(p, -1);
        measure_walk(p, {});
        poll();
    }
    end_track(true);
}

// One track for each pattern the score holds, in pattern order; the
// measures of other patterns are silent time.
void SmfWriter::save_midi_12() {
    header(1, 0);
    conductor();
    for (int pat = 0; pat < static_cast<int>(src_.patterns.size()); ++pat) {
        if (std::find(src_.measures.begin(), src_.measures.end(), pat) == src_.measures.end()) continue;
        begin_track();
        names(name_of(pattern(pat).name), {0x01, 0x03, 0x04});
        for (size_t m = 0; m < src_.measures.size(); ++m) {
            const FilePattern& p = measure_pattern(m);
            if (src_.measures[m] == pat) {
                program_changes(p, -1);
                measure_walk(p, {});
            } else {
                smf_now_ += measure_length(p);
            }
            poll();
        }
        end_track(false);
    }
    patch_track_count();
}

// One track for each channel and key that a line of any pattern has notes
// on (or, with auto fill, a fill percentage), if the rendered measures reach
// such a line; named after the first named line of that instrument.
void SmfWriter::save_midi_13() {
    std::vector<std::array<bool, kKeys>> used(kChannels);
    for (const FilePattern& p : src_.patterns) {
        for (const FileNote& n : p.notes) {
            if (n.line < 0 || n.line >= kLineCount) continue;
            const PatternLine& l = p.lines[n.line];
            if (l.key >= 0) used[l.channel & 0x0F][l.key] = true;
        }
        for (const PatternLine& l : p.lines)
            if (src_.auto_fill && l.fill_percent != 0 && l.key >= 0) used[l.channel & 0x0F][l.key] = true;
    }
    header(1, 0);
    conductor();
    for (int c = 0; c < kChannels; ++c) {
        for (int k = 0; k < kKeys; ++k) {
            if (!used[c][k]) continue;
            const LineFilter filter{c, k};
            const auto has_line = [&filter](const FilePattern& p) {
                return std::any_of(p.lines.begin(), p.lines.end(), [&filter](const PatternLine& l) { return filter.passes(l); });
            };
            const bool reached = std::any_of(src_.measures.begin(), src_.measures.end(),
                                             [&](int16_t pat) { return has_line(pattern(pat)); });
            if (!reached) continue;
            std::string name;
            for (const FilePattern& p : src_.patterns)
                for (const PatternLine& l : p.lines)
                    if (name.empty() && filter.passes(l)) name = name_of(l.name);
            if (name.empty()) {
                char text[40];
                std::snprintf(text, sizeof text, "Ch %d : Key %d", c + 1, k);
                name = text;
            }
            begin_track();
            names(name, {0x01, 0x03, 0x04});
            for (size_t m = 0; m < src_.measures.size(); ++m) {
                measure_walk(measure_pattern(m), filter);
                poll();
            }
            end_track(false);
        }
    }
    patch_track_count();
}

// Sixteen tracks, one per channel, written even when a channel is silent.
void SmfWriter::save_midi_14() {
    header(1, 0);
    conductor();
    for (int c = 0; c < kChannels; ++c) {
        begin_track();
        char text[40];
        std::snprintf(text, sizeof text, "Channel %d", c + 1);
        names(text, {0x01, 0x03, 0x04});
        const LineFilter filter{c, -1};
        for (size_t m = 0; m < src_.measures.size(); ++m) {
            const FilePattern& p = measure_pattern(m);
            program_changes(p, c);
            measure_walk(p, filter);
            poll();
        }
        end_track(false);
    }
    patch_track_count();
}

// Every pattern once, each in a track of its own from time 0.
void SmfWriter::save_midi_2() {
    header(2, static_cast<int>(src_.patterns.size()));
    for (const FilePattern& p : src_.patterns) {
        begin_track();
        tempo();
        time_signature(p.beats_per_measure);
        names(name_of(p.name), {0x03, 0x04, 0x01});
        program_changes(p, -1);
        measure_walk(p, {});
        poll();
        end_track(true);
    }
}

}  // namespace

std::vector<uint8_t> render_smf(const SmfSource& source, int layout, Lcg& random,
                                const std::function<void()>& poll) {
    // Measures naming no pattern of the source would be read out of bounds.
    for (int16_t p : source.measures)
        if (p < 0 || static_cast<size_t>(p) >= source.patterns.size()) return {};
    SmfWriter writer(source, random, poll);
    switch (layout) {
    case 0: case 6: writer.save_midi_0(); break;
    case 1: case 7: writer.save_midi_11(); break;
    case 2: case 8: writer.save_midi_12(); break;
    case 3: case 9: writer.save_midi_13(); break;
    case 4: case 10: writer.save_midi_14(); break;
    case 5: writer.save_midi_2(); break;
    default: return {};
    }
    return writer.take();
}

int save_midi(Context& ctx, int layout, const std::string& path, const std::function<void()>& poll) {
    if (layout < 0 || layout >= kSmfLayoutCount) return 1;
    const SmfSource source = capture_smf_source(ctx, layout, path);
    const std::vector<uint8_t> bytes = render_smf(source, layout, ctx.lcg, poll);
    if (bytes.empty()) return 1;
    return write_file_replacing(path, bytes) ? 0 : 1;
}

}  // namespace kadenzo
