// FluidSynth behind a queue of timed messages. Rendering is split at message
// frames, so a note starts in the 64-frame block that holds its frame.
#include "drivers/synth/synth_renderer.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/file_access.h"
#include "base/outside_text.h"

namespace kadenzo::drivers {

namespace {

constexpr int64_t NS_PER_SECOND = 1'000'000'000;
constexpr int CHANNELS = 16;
constexpr int DRUM_CHANNEL = 9;  // channel 10
constexpr int DRUM_BANK = 128;
// After the last voice ends, reverb and chorus still ring for a while; past
// this many seconds the output is silence and is written without synthesis.
constexpr int QUIET_SECONDS = 4;
// FluidSynth's block, and two of them: what is rendered unheard to empty it.
constexpr int kBlockFrames = 64;
constexpr int kFlushFrames = 2 * kBlockFrames;
// The bank file's one line is a path.
constexpr std::size_t MAX_BANK_FILE_BYTES = 4096;

// (a * b) / d rounded to nearest, for a up to about a day in nanoseconds.
int64_t scale_rounded(int64_t a, int64_t b, int64_t d) {
    int64_t whole = a / d;
    int64_t rest = a % d;
    int64_t scaled = whole * b + (rest * b + (rest >= 0 ? d / 2 : -d / 2)) / d;
    return scaled;
}

std::string trim(std::string text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

int64_t ns_to_frames(int64_t ns, int sample_rate) {
    return scale_rounded(ns, sample_rate, NS_PER_SECOND);
}

int64_t frames_to_ns(int64_t frames, int sample_rate) {
    return scale_rounded(frames, NS_PER_SECOND, sample_rate);
}

std::optional<std::filesystem::path> read_bank_file(const std::filesystem::path& bank_path,
                                                     std::string& error) {
    // One line naming a file: a few KiB at most. Read without blocking and
    // with that bound, whatever the name has been linked to.
    std::vector<uint8_t> bytes;
    const std::string bank_name = printable(bank_path.string());
    const ReadStatus read = read_regular_file(bank_path.string(), MAX_BANK_FILE_BYTES, bytes, true);
    if (read != ReadStatus::ok) {
        error = "can't read the instrument bank " + bank_name + ": " + read_status_reason(read, errno);
        if (read == ReadStatus::too_long)
            error += " (more than " + std::to_string(MAX_BANK_FILE_BYTES) + " bytes for the name of a SoundFont)";
        return std::nullopt;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::filesystem::path font = trim(text.substr(0, text.find('\n')));
    if (font.empty()) {
        error = "the instrument bank " + bank_name + " names no SoundFont";
        return std::nullopt;
    }
    if (font.is_relative()) font = bank_path.parent_path() / font;
    // The name comes from the file as it is: escape sequences or binary
    // bytes in it are shown escaped, never sent to the terminal.
    const std::string named = "the SoundFont " + printable(font.string()) + " (named in " + bank_name + ")";
    // FluidSynth opens the file itself, and would wait forever on a named pipe.
    std::vector<uint8_t> start;
    const ReadStatus font_read = read_regular_file(font.string(), 12, start);
    if (font_read != ReadStatus::ok) {
        error = "can't read " + named + ": " + read_status_reason(font_read, errno);
        return std::nullopt;
    }
    if (!fluid_is_soundfont(font.c_str())) {
        error = named + " is not a SoundFont file";
        return std::nullopt;
    }
    return font;
}

SynthRenderer::SynthRenderer(int sample_rate) : sample_rate_(sample_rate) {
    // FluidSynth's own log lines would come before, and beside, the one line
    // that says what failed (a damaged SoundFont): the results say it all.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    // libinstpatch, which FluidSynth asks about a file it cannot read as a
    // SoundFont, complains through GLib's log: not shown either.
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) return;
    fluid_settings_setnum(settings_, "synth.sample-rate", sample_rate);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    synth_ = new_fluid_synth(settings_);
    queue_.reserve(1024);
}

SynthRenderer::~SynthRenderer() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool SynthRenderer::load_soundfont(const std::filesystem::path& path, std::string& error) {
    std::lock_guard lock(synth_mutex_);
    if (!synth_) {
        error = "the synthesizer could not be created";
        return false;
    }
    if (soundfont_id_ >= 0 && path == soundfont_path_) return true;
    int id = fluid_synth_sfload(synth_, path.c_str(), 1);
    if (id == FLUID_FAILED) {
        error = "the SoundFont " + printable(path.string()) + " is damaged: FluidSynth can't load it";
        return false;
    }
    if (soundfont_id_ >= 0) fluid_synth_sfunload(synth_, soundfont_id_, 1);
    soundfont_id_ = id;
    soundfont_path_ = path;
    select_programs();
    return true;
}

std::filesystem::path SynthRenderer::soundfont() const {
    std::lock_guard lock(synth_mutex_);
    return soundfont_path_;
}

void SynthRenderer::set_percussion(bool percussion) {
    std::lock_guard lock(synth_mutex_);
    percussion_ = percussion;
    if (synth_) select_programs();
}

void SynthRenderer::select_programs() {
    for (int ch = 0; ch < CHANNELS; ++ch) {
        bool drums = percussion_ || ch == DRUM_CHANNEL;
        fluid_synth_set_channel_type(synth_, ch, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth_, ch, drums ? DRUM_BANK : 0);
        fluid_synth_program_change(synth_, ch, 0);
    }
}

int SynthRenderer::channel_bank(int channel) const {
    std::lock_guard lock(synth_mutex_);
    int font = 0, bank = -1, preset = 0;
    if (!synth_ || fluid_synth_get_program(synth_, channel, &font, &bank, &preset) != FLUID_OK) {
        return -1;
    }
    return bank;
}

bool SynthRenderer::queue(int64_t frame, const MidiMessage& message) {
    std::lock_guard lock(queue_mutex_);
    if (queue_.size() >= MAX_QUEUED) return false;
    auto at = std::upper_bound(queue_.begin(), queue_.end(), frame,
                               [](int64_t f, const Timed& t) { return f < t.frame; });
    queue_.insert(at, Timed{frame, message});
    return true;
}

std::optional<int64_t> SynthRenderer::last_queued_frame() const {
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return std::nullopt;
    return queue_.back().frame;
}

std::optional<int64_t> SynthRenderer::next_frame() const {
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return std::nullopt;
    return queue_.front().frame;
}

void SynthRenderer::render(float* stereo, int frames) {
    std::lock_guard lock(synth_mutex_);
    int done = 0;
    while (done < frames) {
        int64_t pos = position_.load();
        apply_due(pos);
        int chunk = frames - done;
        if (auto next = next_frame(); next && *next - pos < chunk) {
            chunk = static_cast<int>(*next - pos);
        }
        synthesize(stereo + 2 * done, chunk);
        done += chunk;
        position_.store(pos + chunk);
    }
}

void SynthRenderer::silence() {
    std::lock_guard lock(synth_mutex_);
    if (!synth_) return;
    // The voices die within a block; then resets empty the reverb's and
    // chorus's tails, the second one what the first left of the dying
    // voices' last block. All of it is rendered unheard. The channels'
    // programs and controllers are then set again as the messages had them.
    float flush[2 * kFlushFrames];
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_write_float(synth_, kBlockFrames, flush, 0, 2, flush, 1, 2);
    fluid_synth_system_reset(synth_);
    fluid_synth_write_float(synth_, kBlockFrames, flush, 0, 2, flush, 1, 2);
    fluid_synth_system_reset(synth_);
    select_programs();
    for (int ch = 0; ch < CHANNELS; ++ch) {
        const ChannelState& state = channels_[static_cast<std::size_t>(ch)];
        for (int cc = 0; cc < kModeControllers; ++cc)
            if (state.controllers[static_cast<std::size_t>(cc)] >= 0)
                fluid_synth_cc(synth_, ch, cc, state.controllers[static_cast<std::size_t>(cc)]);
        if (state.program >= 0) fluid_synth_program_change(synth_, ch, state.program);
        if (state.pitch_bend != kCentreBend) fluid_synth_pitch_bend(synth_, ch, state.pitch_bend);
    }
    fluid_synth_write_float(synth_, kFlushFrames, flush, 0, 2, flush, 1, 2);
    quiet_frames_ = int64_t{QUIET_SECONDS} * sample_rate_;
}

void SynthRenderer::apply_due(int64_t frame) {
    for (;;) {
        MidiMessage m;
        {
            std::lock_guard lock(queue_mutex_);
            if (queue_.empty() || queue_.front().frame > frame) return;
            m = queue_.front().message;
            queue_.erase(queue_.begin());
        }
        apply(m);
    }
}

void SynthRenderer::apply(const MidiMessage& m) {
    if (!synth_ || !m.is_channel_message()) return;
    int ch = m.status() & 0x0F;
    int d1 = m.bytes[1];
    int d2 = m.bytes[2];
    switch (m.status() & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
    case 0x90:
        if (d2 == 0) fluid_synth_noteoff(synth_, ch, d1);
        else fluid_synth_noteon(synth_, ch, d1, d2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
    case 0xB0:
        fluid_synth_cc(synth_, ch, d1, d2);
        if (d1 < kModeControllers) channels_[static_cast<std::size_t>(ch)].controllers[static_cast<std::size_t>(d1)] = static_cast<int16_t>(d2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, ch, d1);
        channels_[static_cast<std::size_t>(ch)].program = static_cast<int16_t>(d1);
        break;
    case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
    case 0xE0:
        fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
        channels_[static_cast<std::size_t>(ch)].pitch_bend = static_cast<int16_t>(d1 | (d2 << 7));
        break;
    }
}

void SynthRenderer::synthesize(float* stereo, int frames) {
    if (frames <= 0) return;
    if (!synth_) {
        std::memset(stereo, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
        return;
    }
    if (fluid_synth_get_active_voice_count(synth_) > 0) quiet_frames_ = 0;
    if (quiet_frames_ >= int64_t{QUIET_SECONDS} * sample_rate_) {
        std::memset(stereo, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
        return;
    }
    fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
    quiet_frames_ += frames;
}

}  // namespace kadenzo::drivers
