// The General MIDI synthesizer shared by the "synth" and "wavfile" back ends:
// FluidSynth with a SoundFont, fed with messages stamped with the sample frame
// at which they sound, and rendered so that each one starts at its frame (to
// FluidSynth's 64-frame internal block).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drivers/core/midi_message.h"

// FluidSynth's types, kept out of the users of this header.
struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace kadenzo::drivers {

// Time conversions at a sample rate, rounded to the nearest frame / nanosecond.
int64_t ns_to_frames(int64_t ns, int sample_rate);
int64_t frames_to_ns(int64_t frames, int sample_rate);

// The SoundFont named by an instrument bank file ("kadenzo.ibk": one line
// holding the path; a relative path is taken from the bank file's directory).
// Nothing, with `error` set, when the bank file or its SoundFont is missing,
// is not a regular file, or the bank is longer than a path can be.
std::optional<std::filesystem::path> read_bank_file(const std::filesystem::path& bank_path,
                                                     std::string& error);

class SynthRenderer {
public:
    explicit SynthRenderer(int sample_rate);
    ~SynthRenderer();
    SynthRenderer(const SynthRenderer&) = delete;
    SynthRenderer& operator=(const SynthRenderer&) = delete;

    bool ok() const { return synth_ != nullptr; }
    int sample_rate() const { return sample_rate_; }

    // Loads a SoundFont in place of the one loaded before (kept on failure).
    bool load_soundfont(const std::filesystem::path& path, std::string& error);
    std::filesystem::path soundfont() const;

    // Percussion mode plays every channel on the drum kit; melodic mode is
    // General MIDI (channel 10 drums, the others melodic).
    void set_percussion(bool percussion);
    // The bank channel `channel` plays from (128 = drum kits).
    int channel_bank(int channel) const;

    // Thread-safe: the message sounds at `frame` (an absolute frame count
    // since rendering began); a frame already rendered means "as soon as
    // possible". False when the queue is full (the caller repeats the send).
    bool queue(int64_t frame, const MidiMessage& message);
    // The latest frame of any queued message, or nothing when none waits.
    std::optional<int64_t> last_queued_frame() const;

    // Renders the next `frames` frames as interleaved stereo floats, applying
    // the queued messages at their frames.
    void render(float* stereo, int frames);
    // Frames rendered so far.
    int64_t position() const { return position_.load(); }
    // Ends every sounding voice at once, its ring-out and the reverb and
    // chorus tails included, so the next frame rendered is silent. Queued
    // messages stay queued.
    void silence();

private:
    struct Timed {
        int64_t frame;
        MidiMessage message;
    };
    void apply_due(int64_t frame);
    std::optional<int64_t> next_frame() const;
    void apply(const MidiMessage& m);
    void synthesize(float* stereo, int frames);
    void select_programs();

    static constexpr std::size_t MAX_QUEUED = 16384;
    // Controllers below the channel mode messages, and the centre of the bend.
    static constexpr int kModeControllers = 120;
    static constexpr int16_t kCentreBend = 8192;
    // What the messages set on a channel, set again after silence() resets
    // the synthesizer; -1 = never set.
    struct ChannelState {
        std::array<int16_t, kModeControllers> controllers = filled(-1);
        int16_t program = -1;
        int16_t pitch_bend = kCentreBend;
        static std::array<int16_t, kModeControllers> filled(int16_t v) {
            std::array<int16_t, kModeControllers> a{};
            a.fill(v);
            return a;
        }
    };
    std::array<ChannelState, 16> channels_{};

    const int sample_rate_;
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
    int soundfont_id_ = -1;
    std::filesystem::path soundfont_path_;
    bool percussion_ = false;
    int64_t quiet_frames_ = 0;

    mutable std::mutex synth_mutex_;  // every FluidSynth call
    mutable std::mutex queue_mutex_;  // the message queue
    std::vector<Timed> queue_;        // sorted by frame, equal frames in arrival order
    std::atomic<int64_t> position_{0};
};

}  // namespace kadenzo::drivers
