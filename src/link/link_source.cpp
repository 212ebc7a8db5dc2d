// Ableton Link behind the tempo source interface. Link keeps its times on a
// clock of its choosing; it is given the monotonic clock, the clock of every
// steady time in the program, so its times need no conversion.
#include "link/link_source.h"

#include <ableton/Link.hpp>

#include <chrono>
#include <exception>

namespace kadenzo::drivers {

namespace {

using LinkSession = ableton::BasicLink<ableton::platforms::linux::ClockMonotonic>;
using std::chrono::microseconds;

microseconds to_micros(int64_t ns) { return microseconds(ns / 1000); }

class LinkSource final : public TempoSource {
public:
    LinkSource(double bpm, std::function<void()> notify) : link_(bpm) {
        on_change = std::move(notify);
        // The callbacks run on Link's thread; on_change only raises flags
        // and wakes the foreground.
        link_.setNumPeersCallback([this](std::size_t) { changed(); });
        link_.setTempoCallback([this](double) { changed(); });
        link_.setStartStopCallback([this](bool) { changed(); });
        link_.enableStartStopSync(true);
        link_.enable(true);
    }
    ~LinkSource() override { link_.enable(false); }

    SourceState capture(int64_t now_ns, double quantum) override {
        const auto state = link_.captureAppSessionState();
        SourceState s;
        s.has_grid = true;
        s.at_ns = now_ns;
        s.beat = state.beatAtTime(to_micros(now_ns), quantum);
        // The beats' real pace, which includes Link's drift compensation.
        const double later = state.beatAtTime(to_micros(now_ns + 1'000'000'000), quantum);
        s.tempo_bpm = later > s.beat ? (later - s.beat) * 60.0 : state.tempo();
        s.playing = state.isPlaying();
        s.playing_at_ns = static_cast<int64_t>(state.timeForIsPlaying().count()) * 1000;
        return s;
    }

    void set_tempo(double bpm, int64_t at_ns) override {
        auto state = link_.captureAppSessionState();
        state.setTempo(bpm, to_micros(at_ns));
        link_.commitAppSessionState(state);
    }

    void request_playing(bool playing, int64_t at_ns, double quantum) override {
        auto state = link_.captureAppSessionState();
        if (playing)
            state.setIsPlayingAndRequestBeatAtTime(true, to_micros(at_ns), 0.0, quantum);
        else
            state.setIsPlaying(false, to_micros(at_ns));
        link_.commitAppSessionState(state);
    }

    int peers() const override { return static_cast<int>(link_.numPeers()); }

private:
    void changed() {
        if (on_change) on_change();
    }

    LinkSession link_;
};

}  // namespace

std::unique_ptr<TempoSource> open_link_source(double bpm, std::function<void()> on_change, std::string& reason) {
    try {
        return std::make_unique<LinkSource>(bpm, std::move(on_change));
    } catch (const std::exception& e) {
        reason = std::string("Link can't start: ") + e.what();
        return nullptr;
    }
}

}  // namespace kadenzo::drivers
