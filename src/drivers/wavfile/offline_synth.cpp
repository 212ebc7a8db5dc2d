// The shared DRV_OPEN and timeline of the synthesizer rendered off the sound card.
#include "drivers/wavfile/offline_synth.h"

#include <memory>
#include <utility>

#include "drivers/synth/synth_renderer.h"

namespace kadenzo::drivers {

OfflineSynth::OfflineSynth(BackendOptions options, int sample_rate)
    : options_(std::move(options)), sample_rate_(sample_rate) {
    // Without a clock given, the steady clock stamps the timeline's start.
    if (!options_.clock) options_.clock = steady_now_ns;
}

int OfflineSynth::open(const void*) {
    device_answered();  // no device: the open only reads the SoundFont
    int result = 1;
    exclusive([&] { result = open_renderer(); });
    return result;
}

int OfflineSynth::open_renderer() {
    // An open renderer is kept, so a repeated open reloads neither the bank nor the percussion
    // mode.
    if (renderer_) return 1;
    error_.clear();
    // The renderer is built aside and stored only after every step succeeds, so on failure
    // renderer_ stays empty and open_ stays false.
    auto renderer = std::make_unique<SynthRenderer>(sample_rate_);
    if (!renderer->ok()) return fail("the synthesizer could not be created");
    std::string error;
    const std::filesystem::path bank = bank_file(options_);
    auto font = read_bank_file(bank, error);
    if (!font || !renderer->load_soundfont(*font, error)) return fail(error);
    renderer->set_percussion(percussion_);
    renderer_ = std::move(renderer);
    // A fresh assembler drops bytes left over from before this open.
    assembler_ = MidiAssembler{};
    open_ns_ = options_.clock();
    skipped_frames_ = 0;
    open_ = true;
    return 1;
}

int64_t OfflineSynth::timeline_frame(int64_t ns) const {
    // For example, at 48000 Hz, 10 ms after open with 100 skipped frames gives 480 - 100 = 380.
    return ns_to_frames(ns - open_ns_, sample_rate_) - skipped_frames_;
}

}  // namespace kadenzo::drivers
