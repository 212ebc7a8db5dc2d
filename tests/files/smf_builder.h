// A tiny builder of Standard MIDI Files for tests: events are given at their
// absolute times and written in time order (events at one time in the order
// they were added), with running status where asked, each track ended by its
// end-of-track event.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kadenzo::test {

class SmfTrackBytes {
public:
    // Any event's bytes (status included) at a time.
    SmfTrackBytes& raw(int64_t time, std::vector<uint8_t> bytes) {
        events_.push_back({time, std::move(bytes)});
        return *this;
    }
    SmfTrackBytes& name(const std::string& text, int64_t time = 0) {
        std::vector<uint8_t> b{0xFF, 0x03};
        put_quantity(b, text.size());
        b.insert(b.end(), text.begin(), text.end());
        return raw(time, b);
    }
    SmfTrackBytes& time_signature(int64_t time, int nn, int dd, int cc, int bb = 8) {
        return raw(time, {0xFF, 0x58, 0x04, uint8_t(nn), uint8_t(dd), uint8_t(cc), uint8_t(bb)});
    }
    SmfTrackBytes& tempo(int64_t time, uint32_t usec) {
        return raw(time, {0xFF, 0x51, 0x03, uint8_t(usec >> 16), uint8_t(usec >> 8), uint8_t(usec)});
    }
    // A note on at `time` and its note off `length` ticks later (a note on
    // with velocity 0 when off_as_on).
    SmfTrackBytes& note(int64_t time, int channel, int key, int velocity, int64_t length, bool off_as_on = false) {
        raw(time, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)});
        if (off_as_on) return raw(time + length, {uint8_t(0x90 | channel), uint8_t(key), 0});
        return raw(time + length, {uint8_t(0x80 | channel), uint8_t(key), 0x40});
    }
    // The chunk; running status drops repeated channel status bytes.
    std::vector<uint8_t> chunk(bool running_status = false, bool end_event = true) const {
        std::vector<Event> sorted = events_;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
        std::vector<uint8_t> data;
        int64_t now = 0;
        uint8_t running = 0;
        for (const Event& e : sorted) {
            put_quantity(data, static_cast<uint64_t>(e.time - now));
            now = e.time;
            size_t from = 0;
            if (running_status && e.bytes[0] < 0xF0 && e.bytes[0] == running) from = 1;
            running = e.bytes[0] < 0xF0 ? e.bytes[0] : running;
            data.insert(data.end(), e.bytes.begin() + static_cast<long>(from), e.bytes.end());
        }
        if (end_event) data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<uint8_t> out{'M', 'T', 'r', 'k'};
        put_u32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    static void put_quantity(std::vector<uint8_t>& out, uint64_t v) {
        uint8_t groups[10];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v > 0);
        while (n > 1) out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
        out.push_back(groups[0]);
    }
    static void put_u32(std::vector<uint8_t>& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    }

private:
    struct Event {
        int64_t time;
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events_;
};

class SmfBytes {
public:
    SmfBytes(int format, int division) : format_(format), division_(division) {}
    SmfTrackBytes& track() {
        tracks_.emplace_back();
        return tracks_.back();
    }
    std::vector<uint8_t> bytes(bool running_status = false) const {
        std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
        for (int v : {format_, static_cast<int>(tracks_.size()), division_}) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        }
        for (const SmfTrackBytes& t : tracks_) {
            const std::vector<uint8_t> c = t.chunk(running_status);
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    }

private:
    int format_;
    int division_;
    std::vector<SmfTrackBytes> tracks_;
};

}  // namespace kadenzo::test
