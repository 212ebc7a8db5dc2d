// The "wavfile" back end: the General MIDI synthesizer rendered into one WAV
// file a playback, "kadenzo-001.wav", "kadenzo-002.wav", ... (the first free
// numbers) in the current directory, beside the user's work (the settings
// folder when that cannot be written), every message placed at the frame of its due time, so each file
// is a sample-exact recording of what was sent. A recording starts with the
// playback and is complete, under its own name, once playback has stopped
// and its notes have rung out; nothing is written while the program is idle.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/synth/synth_renderer.h"
#include "drivers/wavfile/offline_synth.h"
#include "drivers/wavfile/wav_writer.h"

namespace kadenzo::drivers {

class WavfileBackend final : public OfflineSynth {
public:
    static constexpr int SAMPLE_RATE = WAV_SAMPLE_RATE;
    // Rendering stays this far behind the newest message, so a message that
    // arrives a little out of order (the other sending thread) still lands
    // on its own frame.
    static constexpr int64_t REORDER_WINDOW_NS = 50'000'000;
    // After a stop (or at DRV_CLOSE) the recording runs on this long after
    // the last message, so its notes can ring out.
    static constexpr int64_t TAIL_NS = 2'000'000'000;

    explicit WavfileBackend(BackendOptions options);
    ~WavfileBackend() override;

    int close() override;
    int send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) override;
    std::string last_error() const override;
    void playing(bool on, int64_t at_ns) override;
    // "Saved kadenzo-001.wav in FOLDER" for every take finished, and a lost
    // notice, with the reason, the moment a take cannot be made or written.
    std::vector<DriverNotice> take_notices() override;

    // The file the next recording goes to: kadenzo-NNN.wav, the lowest
    // number from `from` on whose name is free (a link of that name takes
    // it, even one that leads nowhere).
    static std::filesystem::path take_path(const std::filesystem::path& dir, int& from);

private:
    int send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) override;
    void exclusive(const std::function<void()>& change) override;
    int64_t frame_at(int64_t ns) const;
    void render_to(int64_t frame);
    void start_take(int64_t at_ns);
    void finish_take(int64_t at_ns);
    bool open_take_in(const std::filesystem::path& folder, std::string& error);
    // The take is gone: the file is removed, the error kept and the user told.
    void lose_take(const std::string& reason);

    // Rendered at most this many frames at a time.
    static constexpr int RENDER_CHUNK = 4096;

    // Everything below, and what the bases keep: the renderer, bank, mode,
    // assembler and the frames left out of the timeline.
    mutable std::mutex mutex_;
    WavWriter wav_;
    std::string take_name_;
    std::filesystem::path take_folder_;
    int next_take_ = 1;  // in take_folder_; a take in another folder counts from 1 there
    std::vector<float> scratch_ = std::vector<float>(2 * RENDER_CHUNK);
    std::vector<DriverNotice> notices_;
};

}  // namespace kadenzo::drivers
