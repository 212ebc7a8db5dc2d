// The MIDI-file reader: one pass over each track chunk, through a small
// buffer, so that a file of any size is read in bounded memory. A note on is
// kept at once and ended by the next matching note off; running status is
// followed, system-exclusive and meta events are skipped by their lengths.
#include "formats/smf_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "base/file_access.h"

namespace kadenzo {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int64_t kLatestTime = INT64_MAX / 4;  // deltas add up to at most this
constexpr int32_t kNoPending = -1;

// Bytes in memory, or a file read through a fixed buffer.
class Source {
public:
    explicit Source(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}
    explicit Source(std::FILE* file) : file_(file), buffer_(kBufferSize) { data_ = buffer_.data(); }

    bool byte(uint8_t& b) {
        if (at_ == size_ && !refill()) return false;
        b = data_[at_++];
        ++position_;
        return true;
    }
    bool skip(uint64_t n) {
        while (n > 0) {
            if (at_ == size_ && !refill()) return false;
            const size_t step = static_cast<size_t>(std::min<uint64_t>(n, size_ - at_));
            at_ += step;
            position_ += step;
            n -= step;
        }
        return true;
    }
    uint64_t position() const { return position_; }

private:
    bool refill() {
        if (!file_) return false;
        size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        at_ = 0;
        return size_ > 0;
    }

    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
    uint64_t position_ = 0;
};

class Parser {
public:
    explicit Parser(Source& in) : in_(in) {}
    ReadResult read(SmfFile& out);

private:
    bool fail(const std::string& message) {
        if (result_.ok) result_ = {false, message, static_cast<size_t>(in_.position())};
        return false;
    }
    // One byte of the current chunk; its end or the file's is a failure.
    bool u8(uint8_t& b) {
        if (in_.position() >= limit_) return fail("an event runs past the end of its track");
        return in_.byte(b) || fail("the file ends inside a track");
    }
    bool data(uint8_t& b) { return u8(b) && (b < 0x80 || fail("a status byte where a data byte belongs")); }
    bool big_endian(int n, uint32_t& v);
    bool quantity(uint32_t& v);
    bool skip(uint64_t n) {
        if (limit_ - in_.position() < n) return fail("an event runs past the end of its track");
        return in_.skip(n) || fail("the file ends inside a track");
    }
    bool header(SmfFile& out, uint16_t& tracks);
    bool track(SmfFile& file, int index);
    bool meta(SmfFile& file, SmfTrack& track, bool& ended, bool& named);
    bool note(SmfFile& file, SmfTrack& track, uint8_t status, uint8_t key);
    void end_pending(SmfTrack& track, int slot, int64_t end);

    Source& in_;
    ReadResult result_;
    uint64_t limit_ = UINT64_MAX;
    int64_t time_ = 0;
    size_t notes_kept_ = 0;
    size_t metas_kept_ = 0;
    // Notes waiting for their note off, per channel and key: the newest
    // note's index, each note's link to the one before it.
    std::array<int32_t, 16 * 128> pending_{};
    std::vector<int32_t> earlier_;
};

bool Parser::big_endian(int n, uint32_t& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t b = 0;
        if (!in_.byte(b)) return fail("the file ends inside a chunk header");
        v = (v << 8) | b;
    }
    return true;
}

// A variable-length quantity: at most four bytes of seven bits.
bool Parser::quantity(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!u8(b)) return false;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return fail("a variable-length quantity longer than four bytes");
}

bool Parser::header(SmfFile& out, uint16_t& tracks) {
    uint32_t tag = 0, length = 0, format = 0, count = 0, division = 0;
    if (!big_endian(4, tag) || tag != 0x4D546864) return fail("not a MIDI file (no \"MThd\")");
    if (!big_endian(4, length)) return false;
    if (length < 6) return fail("the header chunk is too short");
    if (!big_endian(2, format) || !big_endian(2, count) || !big_endian(2, division)) return false;
    if (format > 2) return fail("format " + std::to_string(format) + " is not 0, 1 or 2");
    // Zero ticks, and the negative SMPTE frame divisions, give no beat to count.
    if (division == 0 || division >= 0x8000) return fail("the division is not ticks per quarter note");
    if (!in_.skip(length - 6)) return fail("the file ends inside the header chunk");
    out.format = static_cast<int16_t>(format);
    out.division = static_cast<int16_t>(division);
    tracks = static_cast<uint16_t>(count);
    return true;
}

void Parser::end_pending(SmfTrack& track, int slot, int64_t end) {
    for (int32_t i = pending_[slot]; i != kNoPending; i = earlier_[i]) track.notes[i].end = end;
    pending_[slot] = kNoPending;
}

bool Parser::note(SmfFile& file, SmfTrack& track, uint8_t status, uint8_t key) {
    uint8_t velocity = 0;
    if (!data(velocity)) return false;
    const int channel = status & 0x0F;
    const int slot = channel * 128 + key;
    if ((status & 0xF0) == 0x80 || velocity == 0) {
        end_pending(track, slot, time_);
        return true;
    }
    if (notes_kept_ >= kSmfNoteLimit) {
        ++file.dropped_events;
        return true;
    }
    ++notes_kept_;
    track.notes.push_back({time_, time_, static_cast<uint8_t>(channel), key, velocity});
    earlier_.push_back(pending_[slot]);
    pending_[slot] = static_cast<int32_t>(track.notes.size() - 1);
    return true;
}

bool Parser::meta(SmfFile& file, SmfTrack& track, bool& ended, bool& named) {
    uint8_t type = 0;
    uint32_t length = 0;
    if (!u8(type) || !quantity(length)) return false;
    uint32_t used = 0;
    if (type == 0x2F) {
        ended = true;
    } else if (type == 0x03 && !named) {
        named = true;
        track.name.fill('\0');
        for (; used < length; ++used) {
            uint8_t c = 0;
            if (!u8(c)) return false;
            if (used < kTrackNameSize - 1) track.name[used] = static_cast<char>(c & 0x7F);
        }
    } else if ((type == 0x58 || type == 0x51) && length >= 3) {
        std::array<uint8_t, 3> b{};
        for (uint8_t& v : b)
            if (!u8(v)) return false;
        used = 3;
        if (metas_kept_ >= kSmfMetaLimit) {
            ++file.dropped_events;
        } else {
            ++metas_kept_;
            if (type == 0x58) track.time_signatures.push_back({time_, b[0], b[1], b[2]});
            else track.tempos.push_back({time_, uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]});
        }
    }
    return skip(length - used);
}

bool Parser::track(SmfFile& file, int index) {
    SmfTrack& track = file.tracks[index];
    const char* preset = file.format == 1 && index == 0 ? "Conductor Track?" : "NO_NAME";
    std::copy(preset, preset + std::char_traits<char>::length(preset), track.name.begin());
    uint32_t tag = 0, length = 0;
    if (!big_endian(4, tag) || tag != 0x4D54726B) return fail("track " + std::to_string(index + 1) + " has no \"MTrk\"");
    if (!big_endian(4, length)) return false;
    limit_ = in_.position() + length;
    time_ = 0;
    pending_.fill(kNoPending);
    earlier_.clear();
    uint8_t running = 0;
    bool ended = false, named = false;
    while (!ended && in_.position() < limit_) {
        uint32_t delta = 0;
        uint8_t b = 0;
        if (!quantity(delta) || !u8(b)) return false;
        time_ = std::min<int64_t>(time_ + delta, kLatestTime);
        uint8_t status = b;
        if (b < 0x80) {
            if (running == 0) return fail("a data byte with no status before it");
            status = running;
        } else if (b < 0xF0) {
            running = b;
            if (!data(b)) return false;
        }
        // b is now the first data byte of a channel event.
        bool ok = true;
        if (status == 0xFF) {
            ok = meta(file, track, ended, named);
        } else if (status >= 0xF0) {
            uint32_t n = 0;
            ok = quantity(n) && skip(n);
        } else if ((status & 0xE0) == 0x80) {
            ok = note(file, track, status, b);
        } else if ((status & 0xE0) != 0xC0) {  // An, Bn, En have a second data byte
            ok = data(b);
        }
        if (!ok) return false;
    }
    for (int slot = 0; slot < 16 * 128; ++slot)
        for (int32_t i = pending_[slot]; i != kNoPending; i = earlier_[i]) track.notes[i].end = track.notes[i].start;
    const uint64_t rest = limit_ - in_.position();
    limit_ = UINT64_MAX;
    return in_.skip(rest) || fail("the file ends inside a track");
}

ReadResult Parser::read(SmfFile& out) {
    SmfFile file;
    uint16_t count = 0;
    if (!header(file, count)) return result_;
    // Grown track by track: a header that claims more tracks than the file
    // holds costs nothing before it is found out.
    for (int t = 0; t < count; ++t) {
        file.tracks.emplace_back();
        if (!track(file, t)) return result_;
    }
    out = std::move(file);
    return result_;
}

}  // namespace

ReadResult read_smf(std::span<const uint8_t> bytes, SmfFile& out) {
    Source source(bytes);
    return Parser(source).read(out);
}

ReadResult read_smf_file(const std::string& path, SmfFile& out) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // A named pipe or a device is refused, not waited on.
    ReadStatus status = ReadStatus::ok;
    const int fd = open_regular_file(path, status);
    if (fd < 0) return {false, status == ReadStatus::not_regular ? "not a regular file" : "the file cannot be opened", 0};
    const std::unique_ptr<std::FILE, Closer> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return {false, "the file cannot be opened", 0};
    }
    Source source(file.get());
    return Parser(source).read(out);
}

}  // namespace kadenzo
