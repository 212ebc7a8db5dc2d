// The offline render's synthesizer. Only the render's one thread calls it, so
// it needs no lock of its own.
#include "drivers/wavfile/render_backend.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kadenzo::drivers {

RenderBackend::RenderBackend(BackendOptions options) : OfflineSynth(std::move(options), SAMPLE_RATE) {}

RenderBackend::~RenderBackend() { close(); }

int RenderBackend::close() {
    renderer_.reset();
    open_ = false;
    return 1;
}

bool RenderBackend::render(float* stereo, int frames) {
    if (!renderer_) return false;
    renderer_->render(stereo, frames);
    return true;
}

int64_t RenderBackend::position() const { return renderer_ ? renderer_->position() : 0; }

int64_t RenderBackend::frame_at(int64_t due_ns) const {
    return std::max<int64_t>(0, timeline_frame(due_ns));
}

int RenderBackend::send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) {
    if (!renderer_) return 0;
    // One output port, as the synthesizer drivers; system messages make no sound.
    if (!(port_mask & 1) || !message.is_channel_message()) return 1;
    const int64_t frame = block_start(frame_at(due_ns));
    if (!renderer_->queue(frame, message)) {
        // The queue is full only far ahead of the audio: never in time order.
        return 0;
    }
    return 1;
}

int RenderBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    if (!renderer_) return 0;
    if (byte >= 0xF8) return 1;
    std::optional<MidiMessage> message = assembler_.feed(byte);
    return message ? send(*message, port_mask, due_ns) : 1;
}

}  // namespace kadenzo::drivers
