// SDL2 audio output for the synthesizer. The audio callback renders each
// block and keeps the frame clock in step with the device's pace; a
// machine without a sound card fails DRV_OPEN at once ("dummy" and "disk"
// output drivers are no device).
#include "drivers/synth/synth_backend.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace kadenzo::drivers {

namespace {

bool is_real_output(const char* driver) {
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0;
}

void drop_alsa_line(const char*, int, const char*, int, const char*, ...) {}

// SDL's audio through ALSA lets the ALSA library write error lines of its own
// to standard error (a machine without a sound card gives several), where
// the back end says why it failed in one line. The library is looked up
// rather than linked, so that the synthesizer needs no ALSA package (a build
// may have no ALSA back end, which otherwise drops them); SDL loads the same
// library, which keeps the handler set here.
void drop_alsa_lines_of_sdl_audio() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set_handler) set_handler(drop_alsa_line);
    });
}

}  // namespace

SynthBackend::SynthBackend(BackendOptions options) : options_(std::move(options)) {
    if (!options_.clock) options_.clock = steady_now_ns;
}

SynthBackend::~SynthBackend() { close(); }

int SynthBackend::open(const void*) {
    // The driver manager may open on a thread of its own, which SDL does not
    // know: the error text SDL keeps for that thread would be left behind
    // when it ends, so it is given back on the way out (the reason was
    // copied into error_ already).
    struct ThreadErrorText {
        ~ThreadErrorText() { SDL_TLSCleanup(); }
    } release_thread_error_text;
    std::unique_lock life(life_mutex_);
    if (open_) return 1;
    error_.clear();
    if (!open_device()) return 0;
    device_answered();  // what follows is reading the SoundFont
    std::string error;
    const std::filesystem::path bank = bank_file(options_);
    auto font = read_bank_file(bank, error);
    if (!renderer_->ok()) error = "the synthesizer could not be created";
    if (!font || !renderer_->ok() || !renderer_->load_soundfont(*font, error)) {
        close_device();
        return fail(error);
    }
    renderer_->set_percussion(percussion_);
    {
        std::lock_guard lock(frame_clock_mutex_);
        frame_clock_.start(options_.clock());
    }
    open_ = true;
    SDL_PauseAudioDevice(device_, 0);
    return 1;
}

int SynthBackend::open_device() {
    drop_alsa_lines_of_sdl_audio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("no audio output: ") + SDL_GetError());
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!is_real_output(driver)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(std::string("no audio device (SDL audio driver \"") +
                    (driver ? driver : "none") + "\")");
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = WANTED_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = WANTED_FRAMES;
    want.callback = audio_callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("can't open the audio device: " + reason);
    }
    renderer_ = std::make_unique<SynthRenderer>(have.freq);
    int64_t block_ns = frames_to_ns(have.samples, have.freq);
    latency_ns_ = block_ns + SEND_MARGIN_NS;
    std::lock_guard lock(frame_clock_mutex_);
    frame_clock_ = FrameClock(have.freq, block_ns);
    return 1;
}

void SynthBackend::close_device() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // returns once the callback has finished
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device_ = 0;
    renderer_.reset();
}

int SynthBackend::close() {
    std::unique_lock life(life_mutex_);
    if (!open_) return 1;
    open_ = false;
    close_device();
    return 1;
}

void SynthBackend::audio_callback(void* self, uint8_t* stream, int length) {
    auto* backend = static_cast<SynthBackend*>(self);
    backend->fill(reinterpret_cast<float*>(stream),
                  length / static_cast<int>(2 * sizeof(float)));
}

void SynthBackend::fill(float* stereo, int frames) {
    {
        std::lock_guard lock(frame_clock_mutex_);
        frame_clock_.block_started(renderer_->position(), options_.clock());
    }
    renderer_->render(stereo, frames);
}

int SynthBackend::send(const MidiMessage& message, uint16_t port_mask, int64_t due_ns) {
    std::shared_lock life(life_mutex_);
    if (!open_) return 0;
    if (!(port_mask & 1) || !message.is_channel_message()) return 1;
    int64_t frame;
    {
        std::lock_guard lock(frame_clock_mutex_);
        frame = frame_clock_.frame_at(due_ns + latency_ns_);
    }
    return renderer_->queue(frame, message) ? 1 : 0;
}

int SynthBackend::send_byte(uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    if (byte >= 0xF8) return open_ ? 1 : 0;  // clock bytes make no sound
    std::optional<MidiMessage> message;
    {
        std::lock_guard lock(assembler_mutex_);
        message = assembler_.feed(byte);
    }
    if (!message) return open_ ? 1 : 0;
    return send(*message, port_mask, due_ns);
}

void SynthBackend::exclusive(const std::function<void()>& change) {
    std::unique_lock life(life_mutex_);
    change();
}

std::string SynthBackend::last_error() const {
    std::shared_lock life(life_mutex_);
    return error_;
}

}  // namespace kadenzo::drivers
