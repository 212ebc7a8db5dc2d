// Rendering happens on the sending thread: each send renders the file up to
// its own frame (less the reorder window) and DRV_CLOSE renders the rest, so
// no thread of its own is needed and the file grows with the music.
#include "drivers/wavfile_backend.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kadenzo::drivers {

namespace {
constexpr int RENDER_CHUNK = 4096;
}

WavfileBackend::WavfileBackend(BackendOptions options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = steady_now_ns;
}

WavfileBackend::~WavfileBackend() { close(); }

int WavfileBackend::open(const void*) {
    std::lock_guard lock(mutex_);
    if (renderer_) return 1;
    error_.clear();
    auto renderer = std::make_unique<SynthRenderer>(SAMPLE_RATE);
    if (!renderer->ok()) return fail("the synthesizer could not be created");
    std::string error;
    std::filesystem::path bank = bank_path_.empty() ? options_.directory / "kadenzo.ibk" : bank_path_;
    auto font = read_bank_file(bank, error);
    if (!font || !renderer->load_soundfont(*font, error)) return fail(error);
    renderer->set_percussion(percussion_);
    if (!wav_.open(options_.directory / "kadenzo.wav", SAMPLE_RATE, 2, error)) return fail(error);
    renderer_ = std::move(renderer);
    assembler_ = MidiAssembler{};
    scratch_.assign(2 * RENDER_CHUNK, 0.0f);
    open_ns_ = options_.clock();
    open_ = true;
    return 1;
}

int WavfileBackend::close() {
    std::lock_guard lock(mutex_);
    if (!renderer_) return 1;
    int64_t end = ns_to_frames(options_.clock() - open_ns_, SAMPLE_RATE);
    if (auto last = renderer_->last_queued_frame()) {
        end = std::max(end, *last + ns_to_frames(TAIL_NS, SAMPLE_RATE));
    }
    render_to(end);
    wav_.close();
    renderer_.reset();
    open_ = false;
    return 1;
}

void WavfileBackend::render_to(int64_t frame) {
    while (renderer_->position() < frame) {
        int n = static_cast<int>(std::min<int64_t>(RENDER_CHUNK, frame - renderer_->position()));
        renderer_->render(scratch_.data(), n);
        if (wav_.is_open() && !wav_.write(scratch_.data(), static_cast<std::size_t>(n))) {
            error_ = "can't write kadenzo.wav (disk full?); the recording is dropped";
            wav_.close();
        }
    }
}

int WavfileBackend::send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) {
    std::lock_guard lock(mutex_);
    if (!renderer_) return 0;
    // One output port; real-time and system messages make no sound.
    if (!(port_mask & 1) || !message.is_channel_message()) return 1;
    int64_t frame = std::max<int64_t>(0, ns_to_frames(due_ns - open_ns_, SAMPLE_RATE));
    if (!renderer_->queue(frame, message)) {
        render_to(*renderer_->last_queued_frame() + 1);  // drain, then there is room
        renderer_->queue(frame, message);
    }
    render_to(frame - ns_to_frames(REORDER_WINDOW_NS, SAMPLE_RATE));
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
