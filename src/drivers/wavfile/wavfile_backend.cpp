// Rendering happens on the calling threads: each send renders the recording
// up to its own frame (less the reorder window), and the stop renders the
// ring-out and finishes the file, so no thread of its own is needed and the
// file grows with the music. While no recording runs, the idle time is left
// out of the renderer's timeline instead of being rendered.
#include "drivers/wavfile/wavfile_backend.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace kadenzo::drivers {

WavfileBackend::WavfileBackend(BackendOptions options) : OfflineSynth(std::move(options), SAMPLE_RATE) {}

WavfileBackend::~WavfileBackend() { close(); }

std::filesystem::path WavfileBackend::take_path(const std::filesystem::path& dir, int& from) {
    for (;; ++from) {
        char name[32];
        std::snprintf(name, sizeof name, "kadenzo-%03d.wav", from);
        // Any name in use is taken, a link too, even one that leads nowhere:
        // the take never goes where a link points.
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(dir / name, ec);
        // A folder that cannot be looked into ends the search: the open says why.
        if (ec || status.type() == std::filesystem::file_type::not_found) return dir / name;
    }
}

int WavfileBackend::close() {
    std::lock_guard lock(mutex_);
    if (!renderer_) return 1;
    if (wav_.is_open()) finish_take(options_.clock());
    renderer_.reset();
    open_ = false;
    return 1;
}

void WavfileBackend::playing(bool on, int64_t at_ns) {
    std::lock_guard lock(mutex_);
    if (!renderer_) return;
    if (wav_.is_open()) finish_take(at_ns);  // a start without a stop ends the last one too
    if (on) start_take(at_ns);
}

int64_t WavfileBackend::frame_at(int64_t ns) const { return timeline_frame(ns); }

// The messages left from idle time are applied unrecorded, and whatever they
// left sounding (a note previewed while stopped) is cut; then the timeline is
// moved so that the recording begins at `at_ns` in silence.
void WavfileBackend::start_take(int64_t at_ns) {
    if (auto last = renderer_->last_queued_frame()) render_to(std::min(*last + 1, frame_at(at_ns)));
    renderer_->silence();
    skipped_frames_ += frame_at(at_ns) - renderer_->position();
    // Beside the user's work first; the settings folder only when that
    // folder cannot take the file.
    std::error_code ec;
    const std::filesystem::path settings = std::filesystem::absolute(options_.directory, ec);
    std::string error;
    if (!options_.recordings.empty() && open_take_in(std::filesystem::absolute(options_.recordings, ec), error)) return;
    std::string fallback_error;
    if (open_take_in(settings, fallback_error)) return;
    error_ = error.empty() ? fallback_error : error + "; " + fallback_error;
    notices_.push_back({true, "Sorry...this play isn't being recorded: " + error_});
}

bool WavfileBackend::open_take_in(const std::filesystem::path& folder, std::string& error) {
    std::filesystem::path dir = folder.lexically_normal();
    if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();  // "/work/" is "/work"
    if (dir != take_folder_) next_take_ = 1;
    int number = next_take_;
    const std::filesystem::path path = take_path(dir, number);
    std::string why;
    if (!wav_.open_new(path, SAMPLE_RATE, 2, why)) {
        error = "can't record into " + dir.string() + ": " + why;
        return false;
    }
    take_folder_ = dir;
    next_take_ = number;
    take_name_ = path.string();
    return true;
}

void WavfileBackend::finish_take(int64_t at_ns) {
    int64_t end = frame_at(at_ns);
    if (auto last = renderer_->last_queued_frame()) end = std::max(end, *last);
    render_to(end + ns_to_frames(TAIL_NS, SAMPLE_RATE));
    // A file the user gave the take's name while it played is kept: the
    // take moves on to the next free number.
    const auto next_free = [this] { return take_path(take_folder_, ++next_take_).string(); };
    if (wav_.is_open()) {
        if (wav_.close_as_new(next_free)) {
            take_name_ = wav_.target();
            notices_.push_back({false, saved_file_text(take_name_)});
        } else {
            lose_take(wav_.error().empty() ? "its sizes could not be written" : wav_.error());
        }
    }
    ++next_take_;
}

void WavfileBackend::lose_take(const std::string& reason) {
    wav_.discard();
    error_ = "can't write " + take_name_ + ": " + reason + "; the recording is dropped";
    notices_.push_back({true, "Sorry...the take is lost: can't write " + file_name_of(take_name_) + " in " +
                                  folder_of(take_name_) + ": " + reason + "."});
}

// After a failed write the take is lost, but the rendering goes on, so the
// synthesizer's timeline stays with the playback.
void WavfileBackend::render_to(int64_t frame) {
    while (renderer_->position() < frame) {
        int n = static_cast<int>(std::min<int64_t>(RENDER_CHUNK, frame - renderer_->position()));
        renderer_->render(scratch_.data(), n);
        if (wav_.is_open() && !wav_.write(scratch_.data(), static_cast<std::size_t>(n)))
            lose_take(wav_.error().empty() ? "the file has reached the 4 GB a WAV file can hold" : wav_.error());
    }
}

std::vector<DriverNotice> WavfileBackend::take_notices() {
    std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

int WavfileBackend::send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) {
    std::lock_guard lock(mutex_);
    if (!renderer_) return 0;
    // One output port; real-time and system messages make no sound.
    if (!(port_mask & 1) || !message.is_channel_message()) return 1;
    const int64_t window = ns_to_frames(REORDER_WINDOW_NS, SAMPLE_RATE);
    // Idle: the silence since the last message is skipped, not rendered.
    if (!wav_.is_open() && !renderer_->last_queued_frame() && renderer_->position() < frame_at(due_ns) - window)
        skipped_frames_ += frame_at(due_ns) - window - renderer_->position();
    const int64_t frame = std::max<int64_t>(0, frame_at(due_ns));
    if (!renderer_->queue(frame, message)) {
        render_to(*renderer_->last_queued_frame() + 1);  // drain, then there is room
        renderer_->queue(frame, message);
    }
    render_to(frame - window);
    return 1;
}

int WavfileBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    if (byte >= 0xF8) {
        // Clock bytes from the timer thread make no sound: accepted without
        // waiting for a render in progress on the foreground.
        return open_ ? 1 : 0;
    }
    std::optional<MidiMessage> message;
    {
        std::lock_guard lock(mutex_);
        if (!renderer_) return 0;
        message = assembler_.feed(byte);
    }
    return message ? send(*message, port_mask, due_ns) : 1;
}

void WavfileBackend::exclusive(const std::function<void()>& change) {
    std::lock_guard lock(mutex_);
    change();
}

std::string WavfileBackend::last_error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace kadenzo::drivers
